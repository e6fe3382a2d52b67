#pragma once
// The version message, shown by the window's version command, is the
// window's own text and stays as it is. The release number of the project
// is ProjectVersion, generated from the version set in CMake.

#include <string_view>

#include "platform/project_version.h"

namespace tesvon::platform {

inline constexpr std::string_view VersionText = "Mivarel Ver0.1 Mar.14.1999";

}  // namespace tesvon::platform
