#include "platform/file_identity.h"

#include "platform/folders.h"
#include "platform/system_files.h"
#include "platform/utf8_paths.h"

namespace tesvon::platform {
namespace {

std::optional<FileIdentity> IdentityOf(const std::string& given, bool followLast) {
  // Where the system rewrites names ("b.htm." is "b.htm" on Windows), a name
  // not there yet is told in the rewritten form.
  const std::string path = SystemFormOfPath(given);
  bool absent = false;
  if (auto found = os::ExistingIdentity(path, followLast, absent)) return found;
  if (!absent) return std::nullopt;
  // Not there (yet): its folder, which links may lead to, and its name.
  const std::size_t folderLength = FolderLength(path);
  const std::string name = path.substr(folderLength);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  std::string folder = folderLength == 0 ? "." : path.substr(0, folderLength);
  // "C:" alone is the drive's current folder, which Windows names "C:.".
  if (folder.back() == ':') folder += '.';
  auto identity = os::ExistingIdentity(folder, true, absent);
  if (!identity) return std::nullopt;
  identity->name = os::NameKey(name);
  return identity;
}

}  // namespace

std::optional<FileIdentity> FileIdentityOf(const std::string& path) {
  return IdentityOf(path, true);
}

std::optional<FileIdentity> ReplacedFileIdentityOf(const std::string& path) {
  return IdentityOf(path, false);
}

}  // namespace tesvon::platform
