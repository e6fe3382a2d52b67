#pragma once
// The window's texts as Windows takes them: the program's texts are UTF-8,
// the system's wide API wants UTF-16.

#include <string>
#include <string_view>

namespace tesvon::win32 {

// UTF-16 of UTF-8 text; a byte that is no UTF-8 becomes U+FFFD.
std::wstring Wide(std::string_view utf8);

// UTF-8 of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view wide);

}  // namespace tesvon::win32
