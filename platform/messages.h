#pragma once
// The texts the core shows the user.

#include <string>

namespace tesvon::platform {

// A reason of the program's own beside the errno values: the path names
// something other than a regular file or a folder (a FIFO, a device, a
// socket).
inline constexpr int NotRegularFile = -1;

// A short Japanese reason for an errno value or NotRegularFile, for
// messages to the user.
std::string DescribeError(int error);

}  // namespace tesvon::platform
