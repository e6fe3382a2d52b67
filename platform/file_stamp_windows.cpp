#include <windows.h>

#include <cstdint>
#include <limits>

#include "platform/file_stamp.h"
#include "platform/windows_system.h"

namespace tesvon::platform {
namespace {

// Nanoseconds since 1970 of a time Windows keeps in steps of 100 ns since
// 1601. A time outside the years 1677 to 2262 (a file given one on purpose,
// or 0 from a file system that keeps no such time) stops at the nearest
// that fits instead of wrapping around.
std::int64_t Nanoseconds(const LARGE_INTEGER& time) {
  constexpr std::int64_t StepsBefore1970 = 116'444'736'000'000'000;
  constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t Smallest = std::numeric_limits<std::int64_t>::min();
  const std::int64_t steps = time.QuadPart - StepsBefore1970;
  if (steps > Largest / 100) return Largest;
  if (steps < Smallest / 100) return Smallest;
  return steps * 100;
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return std::nullopt;
  // Only the attributes are read, and anyone may go on reading, writing,
  // renaming or deleting the file meanwhile. Without backup semantics a
  // folder is not opened at all.
  const HANDLE file = ::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  FILE_BASIC_INFO times{};
  LARGE_INTEGER size{};
  // A device (NUL, CON, a serial port) opens as well: only a file on a disk
  // has a stamp.
  const bool regular =
      ::GetFileType(file) == FILE_TYPE_DISK &&
      ::GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times) != 0 &&
      (times.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && ::GetFileSizeEx(file, &size) != 0;
  ::CloseHandle(file);
  if (!regular) return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(size.QuadPart), Nanoseconds(times.LastWriteTime),
                   Nanoseconds(times.ChangeTime)};
}

}  // namespace tesvon::platform
