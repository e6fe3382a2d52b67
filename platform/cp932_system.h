#pragma once
// The system's half of Utf8ToCp932, one implementation per system:
// cp932_posix.cpp (iconv) and cp932_windows.cpp (WideCharToMultiByte). The
// build picks one.

#include <string>
#include <string_view>

namespace tesvon::platform {

// Appends the code page 932 form of `utf8` to `out`, "?" for each character
// the code page lacks (never a look-alike). REQUIRES: utf8 is well-formed
// UTF-8; Utf8ToCp932 deals with the rest.
void AppendCp932(std::string_view utf8, std::string& out);

}  // namespace tesvon::platform
