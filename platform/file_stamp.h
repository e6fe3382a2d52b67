#pragma once
// What tells that a file was changed since it was last looked at, without
// reading it: its size and its times. The change time (ctime on POSIX,
// ChangeTime on Windows) is kept beside the modification time because a copy
// made with its times kept, or a file put back with `touch -r`, gets a new
// one all the same, wherever the file system keeps one (FAT keeps none).

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

namespace tesvon::platform {

struct FileStamp {
  std::uint64_t size = 0;
  // Nanoseconds since 1970-01-01 UTC, as finely as the system keeps them
  // (on Windows in steps of 100).
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  auto operator<=>(const FileStamp&) const = default;
};

// The stamp of the regular file `path`, a link in it followed; nothing when
// it cannot be looked at or is no regular file.
std::optional<FileStamp> StampOf(const std::string& path);

}  // namespace tesvon::platform
