#pragma once
// The names of the files a writer makes beside its output while it writes
// them, and the leftovers of runs that were ended before they could remove
// theirs.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system_files.h"

namespace tesvon::platform {

// The start every temporary file of the output named `base` has:
// ".<base>.tesvon-", the name shortened (on a UTF-8 boundary) so that a
// whole temporary name stays within the 255 bytes, or on Windows 255 UTF-16
// units, a name may have.
std::string TempPrefix(std::string_view base);

// A fresh temporary name after `prefix`: this process's number and a random
// one, so that a leftover says who made it.
std::string NewTempName(const std::string& prefix);

// Removes the leftovers of earlier runs for an output: the temporary files
// of `prefix` in `folder` (held open as `held`) whose process no longer
// runs, last written over a day ago.
void RemoveLeftovers(const std::string& folder, os::File held, const std::string& prefix);

}  // namespace tesvon::platform
