#include "platform/file_rights.h"

#include <algorithm>

namespace tesvon::platform {
namespace {

// POSIX gives these bits the same values on every system.
constexpr std::uint32_t SetUserId = 04000;
constexpr std::uint32_t SetGroupId = 02000;
constexpr std::uint32_t SpecialBits = 07000;

using Tag = AclEntry::Tag;

// The rights of the first entry of `tag`; all of them where there is none.
unsigned RightsOf(const Acl& acl, Tag tag) {
  const auto entry =
      std::find_if(acl.begin(), acl.end(), [tag](const AclEntry& e) { return e.tag == tag; });
  return entry == acl.end() ? 7u : entry->rights;
}

}  // namespace

std::uint32_t NarrowedMode(std::uint32_t mode, OwnersKept kept) {
  const std::uint32_t owner = (mode >> 6) & 7;
  std::uint32_t group = (mode >> 3) & 7;
  std::uint32_t others = mode & 7;
  std::uint32_t special = mode & SpecialBits;
  if (!kept.group) {
    group = others = group & others;
    special &= ~SetGroupId;
  }
  if (!kept.owner) {
    group &= owner;
    others &= owner;
    special &= ~SetUserId;
  }
  return special | owner << 6 | group << 3 | others;
}

Acl NarrowedAcl(Acl acl, OwnersKept kept) {
  if (kept.owner && kept.group) return acl;
  const unsigned owner = RightsOf(acl, Tag::Owner);
  const unsigned group = RightsOf(acl, Tag::OwningGroup);
  const unsigned others = RightsOf(acl, Tag::Others);
  // What every named group had.
  unsigned namedGroups = 7;
  for (const AclEntry& e : acl)
    if (e.tag == Tag::Group) namedGroups &= e.rights;
  for (AclEntry& e : acl) {
    if (e.tag == Tag::Owner || e.tag == Tag::Mask) continue;
    if (!kept.group && e.tag == Tag::OwningGroup) e.rights &= others & namedGroups;
    if (!kept.group && e.tag == Tag::Others) e.rights &= group;
    if (!kept.owner) e.rights &= owner;
  }
  return acl;
}

bool SaysMoreThanMode(const Acl& acl) {
  return std::any_of(acl.begin(), acl.end(), [](const AclEntry& e) {
    return e.tag == Tag::User || e.tag == Tag::Group || e.tag == Tag::Mask;
  });
}

Acl NewFileAcl(Acl folderDefault) {
  const bool masked = std::any_of(folderDefault.begin(), folderDefault.end(),
                                  [](const AclEntry& e) { return e.tag == Tag::Mask; });
  for (AclEntry& e : folderDefault) {
    if (e.tag == Tag::Owner || e.tag == Tag::Others || e.tag == Tag::Mask ||
        (e.tag == Tag::OwningGroup && !masked))
      e.rights &= 6;
  }
  return folderDefault;
}

std::uint32_t NewFileMode(std::uint32_t umask) { return 0666 & ~umask; }

}  // namespace tesvon::platform
