/*
 * Lists a folder with FindFirstFileExW over the pattern of the folder followed by "*", and takes
 * each entry's kind from its attributes. Symbolic links and junctions, told apart by their reparse
 * tag, are opened with the system following them, so that their target's attributes decide between
 * a link to a file and a link to a folder.
 */
#include <windows.h>

#include "platform/file_errors.h"
#include "platform/folder_listing.h"
#include "platform/windows_system.h"

namespace tesvon::platform {
namespace {

// A path that leads nowhere: its target, or a folder on the way, is gone.
bool LeadsNowhere(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_CANT_RESOLVE_FILENAME;
}

}  // namespace

FolderListing ListFolder(const std::string& folder) {
  FolderListing listing;
  std::string prefix = folder.empty() ? std::string(".") : folder;
  // A separator is added unless the path already ends in one or in a drive's colon: "logs" gives
  // "logs\*", "C:" gives "C:*".
  if (prefix.back() != '\\' && prefix.back() != '/' && prefix.back() != ':') prefix += '\\';
  const std::wstring pattern = WidePath(prefix + "*");
  if (pattern.empty()) {
    listing.error = ENOENT;
    return listing;
  }
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    listing.error = ErrnoFromWindows(::GetLastError());
    return listing;
  }
  do {
    FolderEntry entry;
    entry.name = Utf8Text(found.cFileName);
    // A continue in a do-while goes on to the FindNextFileW test, so skipping "." and ".." still
    // moves the search on.
    if (entry.name == "." || entry.name == "..") continue;
    const DWORD attributes = found.dwFileAttributes;
    // Other reparse tags, such as cloud placeholders, fall to the plain branch and count as what
    // they stand for.
    const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                      (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                       found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
    if (!link) {
      entry.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::Folder
                   : (attributes & FILE_ATTRIBUTE_DEVICE) != 0  ? EntryKind::Other
                                                                : EntryKind::File;
    } else {
      // What the link leads to: opened, the system follows it.
      const std::wstring target = WidePath(prefix + entry.name);
      // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too; only attributes are asked for, and
      // sharing in every way keeps the open from clashing with other users of the target.
      const HANDLE file =
          ::CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      BY_HANDLE_FILE_INFORMATION info{};
      if (file != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(file, &info)) {
        entry.kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                         ? EntryKind::LinkToFolder
                         : EntryKind::LinkToFile;
      } else if (const DWORD error = ::GetLastError(); !LeadsNowhere(error)) {
        entry.error = ErrnoFromWindows(error);
      }
      if (file != INVALID_HANDLE_VALUE) ::CloseHandle(file);
    }
    listing.entries.push_back(std::move(entry));
  } while (::FindNextFileW(search, &found));
  // ERROR_NO_MORE_FILES is the normal end; any other error is kept beside the entries read so far.
  if (const DWORD error = ::GetLastError(); error != ERROR_NO_MORE_FILES)
    listing.error = ErrnoFromWindows(error);
  ::FindClose(search);
  return listing;
}

}  // namespace tesvon::platform
