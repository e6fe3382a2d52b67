#pragma once
// What rights a finished file gets on POSIX, worked out from what was read
// of the file it replaces or of its folder. The rules are arithmetic, apart
// from the reading and the giving (GiveRights, at the end), so that they
// hold the same whoever runs them, where a test of them through real files
// would need root to make a file someone else's.

#include <cstdint>
#include <string>
#include <vector>

namespace tesvon::platform {

class FileOperations;

// One entry of a POSIX ACL.
struct AclEntry {
  enum class Tag { Owner, User, OwningGroup, Group, Mask, Others };
  Tag tag = Tag::Others;
  // The user or group a User or Group entry names; 0 for the others.
  std::uint32_t id = 0;
  // r, w and x as 4, 2 and 1, as in a digit of a mode.
  unsigned rights = 0;

  friend bool operator==(const AclEntry&, const AclEntry&) = default;
};
using Acl = std::vector<AclEntry>;

// Whether the new file could be given the owner and the group of the file
// it replaces.
struct OwnersKept {
  bool owner = true;
  bool group = true;
};

// The mode (the 07777 bits) of a file that replaces one of `mode`.
//
// Where the owner or the group cannot be kept, users move between the
// classes the rights are given to: the old group's members fall to "others"
// and the new group's members rise from it; the old owner falls to a group
// or to "others". So that no one gets access the old file did not give,
// the classes that gain members get no more than those members had: without
// the group, the owning group and others each get what both had; without
// the owner, no class but the owner's gets more than the old owner had. The
// set-group-ID bit goes with the group, the set-user-ID bit with the owner.
std::uint32_t NarrowedMode(std::uint32_t mode, OwnersKept kept);

// The same for an access ACL: named users and groups too get no more than
// the old owner had where the owner is not kept, and the owning group no
// more than any named group where the group is not kept. The owner's entry
// and the mask stay as they were.
Acl NarrowedAcl(Acl acl, OwnersKept kept);

// Whether an ACL says more than a mode could (names users or groups, or has
// a mask).
bool SaysMoreThanMode(const Acl& acl);

// What a file made with rights 0666 gets of its folder's default ACL, as the
// system cuts it: the owner, the mask (or the owning group where there is
// no mask) and others lose x; named entries stay as they are, under the
// mask.
Acl NewFileAcl(Acl folderDefault);

// What a file made with rights 0666 gets where its folder has no default
// ACL.
std::uint32_t NewFileMode(std::uint32_t umask);

// Gives the finished file `file` what the file `target` it is to replace
// gives its users: its owner and group (as far as the process may set
// them), its mode and its access ACL, narrowed where the owner or the group
// cannot be kept; for a new file, what a file made in its folder gets: the
// folder's default ACL (the umask then counts for nothing), else 0666 less
// the umask. A target that cannot be looked at (a path longer than the
// system takes) may be a file whose rights must not be widened: only one
// that is not there is new. On Windows the file keeps the rights its folder
// gave it. Returns 0 or an errno value.
int GiveRights(FileOperations& files, std::intptr_t file, const std::string& target);

}  // namespace tesvon::platform
