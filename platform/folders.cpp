#include "platform/folders.h"

#include "platform/system_files.h"

namespace tesvon::platform {

bool IsFolder(std::string_view path) { return !path.empty() && os::IsFolder(std::string(path)); }

std::string HomeFolder() { return os::HomeFolder(); }

std::string FolderOf(std::string_view file) {
  const std::size_t cut = file.find_last_of(os::kFolderEnds);
  return cut == std::string_view::npos ? std::string() : std::string(file.substr(0, cut + 1));
}

}  // namespace tesvon::platform
