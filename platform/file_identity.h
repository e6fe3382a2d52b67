#pragma once
// Whether two paths name one file, however they are spelled: "a.log",
// "./a.log", a link to it, a hard link, a folder reached by another name.

#include <cstdint>
#include <optional>
#include <string>

namespace tesvon::platform {

// An existing file, by its device and number (on Windows the volume's serial
// number and the file's index), with `name` empty; or a name that does not
// exist yet, by its folder's device and number and the name itself (on
// Windows in capitals, as Windows tells names apart without case).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::string name;
  auto operator<=>(const FileIdentity&) const = default;
};

// The file `path` reads from: links are followed. Nothing when neither the
// file nor its folder can be looked at.
std::optional<FileIdentity> FileIdentityOf(const std::string& path);

// The file that replacing `path` (writing a new file and renaming it over
// the name) takes the place of: a link in the last part of the path is that
// link, not the file it leads to. Nothing when neither the file nor its
// folder can be looked at.
std::optional<FileIdentity> ReplacedFileIdentityOf(const std::string& path);

}  // namespace tesvon::platform
