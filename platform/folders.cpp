/*
 * Folder queries handed to the os layer, and a path split just after its last os::FolderEnds
 * character.
 */
#include "platform/folders.h"

#include "platform/system_files.h"

namespace tesvon::platform {

bool IsFolder(std::string_view path) { return !path.empty() && os::IsFolder(std::string(path)); }

std::string HomeFolder() { return os::HomeFolder(); }

std::size_t FolderLength(std::string_view path) {
  const std::size_t cut = path.find_last_of(os::FolderEnds);
  // For "a/b.txt" the end at 1 gives 2, so FolderOf returns "a/".
  return cut == std::string_view::npos ? 0 : cut + 1;
}

std::string FolderOf(std::string_view file) {
  return std::string(file.substr(0, FolderLength(file)));
}

}  // namespace tesvon::platform
