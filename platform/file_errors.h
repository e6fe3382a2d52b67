#pragma once
// The reasons a file operation gives beyond the errno values: numbers of the
// program's own, kept apart from every errno value (which are positive).

#include <cerrno>
#include <string>
#include <system_error>

namespace tesvon::platform {

// The path names something other than a regular file or a folder (a FIFO,
// a device, a socket).
inline constexpr int NotRegularFile = -1;
// The file begins with a UTF-16 byte order mark, an encoding a log is never
// read in.
inline constexpr int Utf16File = -2;
// A lock another process holds (FileLock).
inline constexpr int LockBusy = -3;

// A Windows system error that no errno value stands for, carried whole so
// that the system can word it in the user's language (SystemErrorText):
// the numbers from WindowsErrorBase down. A code too large for them is an
// input or output error.
inline constexpr int WindowsErrorBase = -0x10000;
inline constexpr unsigned long LargestWindowsError = 0x7FFEFFFF;
constexpr int WindowsError(unsigned long code) {
  return code > LargestWindowsError ? EIO : WindowsErrorBase - static_cast<int>(code);
}
constexpr bool IsWindowsError(int error) { return error <= WindowsErrorBase; }
constexpr unsigned long WindowsErrorCode(int error) {
  return static_cast<unsigned long>(WindowsErrorBase - error);
}

// The errno value behind an error of std::filesystem, for the messages
// that word errno values; EIO for a code of the system's own.
inline int ErrnoOf(const std::error_code& error) {
  const std::error_condition condition = error.default_error_condition();
  return condition.category() == std::generic_category() ? condition.value() : EIO;
}

// The system's own words for an errno value, or for a Windows error kept by
// WindowsError, in the user's language where the system has them; for the
// reasons the program's own catalog does not word.
std::string SystemErrorText(int error);

}  // namespace tesvon::platform
