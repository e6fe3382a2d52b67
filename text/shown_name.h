#pragma once
// File names as messages show them.

#include <string>
#include <string_view>

namespace tesvon::text {

// `name` (UTF-8, as the file system gives it) made fit for one line of a
// message: control characters are written as escapes ("\n", "\t", "\x1B",
// and for U+0080 to U+009F their bytes, "\xC2\x85"), every byte that is not
// part of well-formed UTF-8 as "\xFF", and a backslash as "\\" where it is
// no path separator (POSIX), so that an escape shown always stands for
// the name's bytes. Everything else stays as it is. The result is one line
// of well-formed UTF-8. Files themselves are always named by the bytes as
// given: this is for showing only.
std::string ShownName(std::string_view name);

}  // namespace tesvon::text
