#pragma once
// The version message, shown by the window's version command and printed by
// the batch tool's --version, so that both always name the same release.

#include <string_view>

namespace tesvon::platform {

inline constexpr std::string_view VersionText = "Mivarel Ver0.1 Mar.14.1999";

}  // namespace tesvon::platform
