#pragma once
// The texts the core shows the user.

#include <string>

namespace tesvon::platform {

// A short Japanese reason for an errno value, for messages to the user.
std::string DescribeError(int error);

}  // namespace tesvon::platform
