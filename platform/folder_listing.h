#pragma once
// A folder's entries as the system lists them, each with what it is, for
// walks over the user's folders. Links are told apart from what they lead
// to, so that a walk can follow a link to a file and never enter a linked
// folder (no walk can loop); an entry that cannot be looked at is kept with
// its reason instead of being passed over without a word.

#include <string>
#include <vector>

namespace tesvon::platform {

enum class EntryKind {
  File,
  Folder,
  LinkToFile,
  LinkToFolder,
  // Anything else: a device, a FIFO, a socket, a link that leads nowhere.
  Other,
};

struct FolderEntry {
  std::string name;  // UTF-8
  EntryKind kind = EntryKind::Other;
  // Why the entry (or, for a link, what it leads to) could not be looked
  // at, as an errno value or a Windows error (WindowsError); 0 when it
  // could. `kind` is Other then.
  int error = 0;
};

struct FolderListing {
  // In the system's order; "." and ".." left out.
  std::vector<FolderEntry> entries;
  // Why the folder could not be opened, or read to its end; the entries
  // read before a failure are kept.
  int error = 0;
};

// Lists `folder` (UTF-8). On Windows only symbolic links and junctions are
// links; other reparse points (cloud files that are not downloaded yet, for
// one) are the files and folders they stand for.
FolderListing ListFolder(const std::string& folder);

}  // namespace tesvon::platform
