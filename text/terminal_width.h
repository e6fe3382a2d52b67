#pragma once
// How many columns text takes on a terminal, counted as the terminals of
// Japanese users draw it, so that a line the batch tool keeps in place is
// never wrapped by one. Where terminals differ, the wider count is taken:
// a line counted too wide is only cut a little early.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tesvon::text {

// Columns of one character: 0 for the marks and format characters drawn
// over or between others (combining marks, joiners, variation selectors);
// 2 for East Asian wide and full-width characters, those drawn as emoji
// pictures, and the East Asian ambiguous ones (○ ① ※ ─ α), which
// Japanese terminals draw wide; 1 for every other.
int CharColumns(char32_t c);

// Columns of UTF-8 text: its characters' CharColumns, but that a character
// followed by the emoji selector (U+FE0F) takes two, as the picture it asks
// for; a byte of no well-formed character takes one, as the replacement
// character a terminal draws for it.
std::int64_t TextColumns(std::string_view utf8);

// The byte offset at which the longest ending of `utf8` that takes at most
// `columns` columns starts: never inside a character, nor between a
// character and the marks after it, nor after a zero-width joiner;
// utf8.size() when not even the last character fits.
std::size_t TailWithin(std::string_view utf8, std::int64_t columns);

}  // namespace tesvon::text
