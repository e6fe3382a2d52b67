/*
 * Names a file by the device and inode numbers stat reports, with an empty name when the path
 * exists; for a path not there yet, by its folder's numbers and its last component as name.
 * FileIdentityOf follows a final link and ReplacedFileIdentityOf does not, both through
 * IdentityOf.
 */
#include <sys/stat.h>

#include "platform/file_identity.h"

namespace tesvon::platform {
namespace {

FileIdentity Identity(const struct stat& st, std::string name) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          std::move(name)};
}

std::optional<FileIdentity> IdentityOf(const std::string& path, bool followLast) {
  struct stat st {};
  if ((followLast ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) == 0)
    return Identity(st, {});
  // Not there (yet): its folder, which links may lead to, and its name.
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  // For "logs/a.txt" the folder is "logs/" and the name "a.txt"; a bare "a.txt" takes "." as its
  // folder.
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
  return Identity(st, name);
}

}  // namespace

std::optional<FileIdentity> FileIdentityOf(const std::string& path) {
  return IdentityOf(path, true);
}

std::optional<FileIdentity> ReplacedFileIdentityOf(const std::string& path) {
  return IdentityOf(path, false);
}

}  // namespace tesvon::platform
