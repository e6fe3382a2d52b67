/*
 * Turns UTF-8 paths into absolute, comparable and written forms through the system layer, keeping
 * the given path where that layer yields nothing.
 */
#include "platform/utf8_paths.h"

#include "platform/system_files.h"

namespace tesvon::platform {

std::string AbsolutePath(std::string_view utf8) {
  const std::string path(utf8);
  std::string full = os::FullPath(path);
  // An empty result from os::FullPath counts as failure, so the given path is returned.
  return full.empty() ? path : full;
}

std::string NameKey(std::string_view utf8) { return os::ComparedName(std::string(utf8)); }

std::string WrittenPath(std::string_view utf8) {
  const std::string full = AbsolutePath(utf8);
  if (os::RewritesPaths) return full;
  const std::filesystem::path path = PathFromUtf8(full);
  std::error_code error;
  // Only the folder is resolved, so a link in the last part is kept.
  const std::filesystem::path folder = std::filesystem::weakly_canonical(path.parent_path(), error);
  if (error || folder.empty()) return full;
  return Utf8FromPath(folder / path.filename());
}

std::string SystemFormOfPath(std::string_view utf8) {
  return os::RewritesPaths ? AbsolutePath(utf8) : std::string(utf8);
}

}  // namespace tesvon::platform
