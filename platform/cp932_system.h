#pragma once
// The system's half of the conversions of platform/code_page.h, one
// implementation per system: cp932_posix.cpp (iconv) and cp932_windows.cpp
// (WideCharToMultiByte). The build picks one.

#include <string>
#include <string_view>

namespace tesvon::platform {

// Appends the code page 932 form of `utf8` to `out`, "?" for each character
// the code page lacks (never a look-alike). REQUIRES: utf8 is well-formed
// UTF-8; Utf8ToCp932 deals with the rest.
void AppendCp932(std::string_view utf8, std::string& out);

// Appends the UTF-8 form of one code page 932 character of two bytes, or of
// one byte from 0x80 up, to `out`. Returns false, appending nothing, when
// the code page gives the bytes no character.
bool AppendUtf8OfCp932(std::string_view character, std::string& out);

}  // namespace tesvon::platform
