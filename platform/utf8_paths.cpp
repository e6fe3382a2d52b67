#include "platform/utf8_paths.h"

#include "platform/system_files.h"

namespace tesvon::platform {

std::string AbsolutePath(std::string_view utf8) {
  const std::string path(utf8);
  std::string full = os::FullPath(path);
  return full.empty() ? path : full;
}

std::string SystemFormOfPath(std::string_view utf8) {
  return os::RewritesPaths ? AbsolutePath(utf8) : std::string(utf8);
}

}  // namespace tesvon::platform
