/*
 * Reads a file's first bytes and size through os::OpenToRead, os::ReadSomeAt and os::CloseFile,
 * and makes folders through std::filesystem. ReadWholeFile takes the size with RegularFileSize,
 * then asks ReadFileBytes for that many bytes from 0. Each opens the file anew, so a file that
 * grows between the two is read only up to the first size.
 */
#include "platform/file_start.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/file_errors.h"
#include "platform/system_files.h"
#include "platform/utf8_paths.h"

namespace tesvon::platform {

std::optional<std::string> ReadFileBytes(const std::string& path, std::uint64_t offset,
                                         std::size_t size) {
  os::File file{};
  std::uint64_t fileSize = 0;
  if (os::OpenToRead(path, file, fileSize) != 0) return std::nullopt;
  // No read past the end the system gave: a short file's start is one read.
  // (A size of 0 may be a file under /proc that has bytes all the same.)
  if (fileSize != 0)
    size = offset >= fileSize
               ? 0
               : static_cast<std::size_t>(std::min<std::uint64_t>(size, fileSize - offset));
  // With a file size of 10, offset 4 and size 100, size was cut to 6 above; offset 12 cuts it to
  // 0, giving an empty string.
  std::string bytes(size, '\0');
  std::size_t have = 0;
  bool failed = false;
  while (have < size) {
    std::size_t got = 0;
    if (os::ReadSomeAt(file, bytes.data() + have, size - have, offset + have, got) != 0) {
      failed = true;
      break;
    }
    // A read of 0 bytes is the end, which may come before `size` when the file shrank after
    // opening or reported size 0.
    if (got == 0) break;
    have += got;
  }
  os::CloseFile(file);
  if (failed) return std::nullopt;
  bytes.resize(have);
  return bytes;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const auto size = RegularFileSize(path);
  if (!size) return std::nullopt;
  return ReadFileBytes(path, 0, static_cast<std::size_t>(*size));
}

std::optional<std::uint64_t> RegularFileSize(const std::string& path) {
  os::File file{};
  std::uint64_t size = 0;
  if (os::OpenToRead(path, file, size) != 0) return std::nullopt;
  os::CloseFile(file);
  return size;
}

int MakeFolders(const std::string& folder) {
  if (folder.empty()) return 0;
  std::error_code error;
  std::filesystem::create_directories(PathFromUtf8(folder), error);
  // An existing folder is no error for create_directories, so 0 comes back then too.
  return error ? ErrnoOf(error) : 0;
}

}  // namespace tesvon::platform
