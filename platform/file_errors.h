#pragma once
// The reasons a file operation gives beyond the errno values: numbers of the
// program's own, kept apart from every errno value (which are positive).

namespace tesvon::platform {

// The path names something other than a regular file or a folder (a FIFO,
// a device, a socket).
inline constexpr int NotRegularFile = -1;
// The file begins with a UTF-16 byte order mark, an encoding a log is never
// read in.
inline constexpr int Utf16File = -2;

}  // namespace tesvon::platform
