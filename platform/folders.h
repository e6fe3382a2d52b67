#pragma once
// Folders as a user knows them, for where a file dialog starts.

#include <cstddef>
#include <string>
#include <string_view>

namespace tesvon::platform {

// Whether `path` (UTF-8) names an existing folder. A drive with no disk in
// it, such as the A: of old Windows paths, is simply not one: the system is
// not let ask for a disk.
bool IsFolder(std::string_view path);

// The user's home folder (UTF-8): $HOME, else the user's entry in the
// system's list of users; on Windows %USERPROFILE%. Empty when none is known.
std::string HomeFolder();

// How many bytes of a path are its folder part: up to and with its last
// folder end ("/", on Windows also "\" and a drive's ":"); 0 for a bare
// name. The rest is the path's last name.
std::size_t FolderLength(std::string_view path);

// The folder part of a file's path (FolderLength); empty for a bare name.
std::string FolderOf(std::string_view file);

}  // namespace tesvon::platform
