#pragma once
// Text saved in UTF-16 or UTF-32, which no log is read in: told apart from
// a binary file, and turned into UTF-8 so that the log rules can look for a
// document in it and say what the file is instead of passing it over.

#include <optional>
#include <string>
#include <string_view>

namespace tesvon::text {

enum class WideForm { Utf16Le, Utf16Be, Utf32Le, Utf32Be };

// The form a byte order mark at the start of `bytes` names, if any. UTF-32
// LE's mark starts with UTF-16 LE's and is looked for first.
std::optional<WideForm> WideFormOfMark(std::string_view bytes);

// The length of the byte order mark of `form` (2 or 4).
std::size_t WideMarkSize(WideForm form);

// `bytes` read in `form` as UTF-8; a unit that is no character (a lone
// surrogate, a value past U+10FFFF) and an incomplete unit at the end
// become U+FFFD. A mark at the start is kept as U+FEFF.
std::string Utf8FromWide(std::string_view bytes, WideForm form);

}  // namespace tesvon::text
