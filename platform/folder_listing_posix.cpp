/*
 * Lists a folder with opendir and readdir, and looks at each entry with fstatat relative to the
 * open folder: first without following a link, then, for a link, through it to learn what it leads
 * to.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/folder_listing.h"

namespace tesvon::platform {
namespace {

EntryKind KindOf(mode_t mode, bool link) {
  if (S_ISDIR(mode)) return link ? EntryKind::LinkToFolder : EntryKind::Folder;
  if (S_ISREG(mode)) return link ? EntryKind::LinkToFile : EntryKind::File;
  return EntryKind::Other;
}

// A link that leads nowhere: to nothing, through a file, or round in a
// circle of links.
bool LeadsNowhere(int error) { return error == ENOENT || error == ENOTDIR || error == ELOOP; }

}  // namespace

FolderListing ListFolder(const std::string& folder) {
  FolderListing listing;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) {
    listing.error = errno;
    return listing;
  }
  const int fd = ::dirfd(dir);
  for (;;) {
    // Cleared so that a null from readdir tells the end (errno still 0) from a failure.
    errno = 0;
    const dirent* found = ::readdir(dir);
    if (found == nullptr) {
      listing.error = errno;
      break;
    }
    FolderEntry entry;
    entry.name = found->d_name;
    if (entry.name == "." || entry.name == "..") continue;
    struct stat own {};
    if (::fstatat(fd, found->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0) {
      entry.error = errno;
    } else if (!S_ISLNK(own.st_mode)) {
      entry.kind = KindOf(own.st_mode, false);
    } else {
      struct stat target {};
      // Followed this time; a link whose target is gone, lies past a file or loops stays Other
      // with error 0.
      if (::fstatat(fd, found->d_name, &target, 0) == 0)
        entry.kind = KindOf(target.st_mode, true);
      else if (!LeadsNowhere(errno))
        entry.error = errno;
    }
    listing.entries.push_back(std::move(entry));
  }
  ::closedir(dir);
  return listing;
}

}  // namespace tesvon::platform
