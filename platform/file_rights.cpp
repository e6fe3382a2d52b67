#include "platform/file_rights.h"

#include <algorithm>
#include <cerrno>

#include "platform/file_operations.h"
#include "platform/system_files.h"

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

namespace {

// A file system without ACLs, as opposed to a failure.
bool NoAcls(int error) { return error == ENOTSUP || error == ENOSYS; }

// A refusal by the system to give a file away, as opposed to a failure.
bool Refused(int error) { return error == EPERM || error == EINVAL; }

// For the file `file`, which replaces none. The temporary file got the
// folder's default ACL cut to 0600 when it was made, which gave its named
// users nothing while it was written.
int GiveNewFileRights(FileOperations& files, SystemFile file, const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : target.substr(0, slash);
  Acl inherited;
  if (const int error = files.ReadDefaultAcl(folder, inherited); error != 0 && !NoAcls(error))
    return error;
  if (inherited.empty()) return files.SetMode(file, NewFileMode(files.Umask()));
  return files.SetAcl(file, NewFileAcl(inherited));
}

}  // namespace

int GiveRights(FileOperations& files, SystemFile file, const std::string& target) {
  if (!os::KeepsRights) return 0;
  FileStatus old;
  if (const int error = files.StatusOf(target, old); error != 0) {
    if (error != ENOENT) return error;
    return GiveNewFileRights(files, file, target);
  }
  if (!old.regular) return GiveNewFileRights(files, file, target);
  FileStatus now;
  if (const int error = files.StatusOfOpen(file, now); error != 0) return error;
  OwnersKept kept{now.owner == old.owner, now.group == old.group};
  if (!kept.owner || !kept.group) {
    // Owner and group at once, as root may; else the group alone, which an
    // owner may give to any group it is in.
    int error = files.GiveOwner(file, old.owner, old.group);
    if (error == 0) {
      kept = {true, true};
    } else if (Refused(error) && !kept.group) {
      error = files.GiveOwner(file, UnchangedId, old.group);
      if (error == 0) kept.group = true;
    }
    if (error != 0 && !Refused(error)) return error;
  }

  // The old file's ACL, or none where the file system has no ACLs.
  Acl acl;
  const int aclError = files.ReadAcl(target, acl);
  if (aclError != 0 && !NoAcls(aclError)) return aclError;
  if (const int error = files.SetMode(file, NarrowedMode(old.mode, kept)); error != 0) return error;
  if (aclError != 0) return 0;
  // The old file's ACL; where it has none but the mode, that too, in place
  // of any the folder gave the new file, whose users the old file did not
  // name.
  if (!SaysMoreThanMode(acl) && !SaysMoreThanMode(files.OwnAcl(file))) return 0;
  return files.SetAcl(file, NarrowedAcl(acl, kept));
}

}  // namespace tesvon::platform
