#pragma once
// The header line that opens a document, the one rule of the log format.
//
// A header is a line of more than 30 characters that has, at these 1-based
// positions, a character of the given set (any other position may hold
// anything):
//   1, 2, 3, 10, 14, 18, 28   DigitSet (a blank or an ASCII digit)
//   7, 8, 9                   UpperSet (an ASCII capital)
//   19                        "/"
// and whose next line holds SearchKey somewhere. Each tested column must be
// a single byte of its set: a character of more bytes belongs to no set.
// Columns count characters of the log's encoding, and the search key is
// matched by its bytes in that encoding.

#include <array>
#include <cstdint>
#include <string_view>

#include "text/encoding.h"

namespace tesvon::log {

inline constexpr std::string_view DigitSet = " 0123456789";
inline constexpr std::string_view UpperSet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::string_view SlashSet = "/";

// "検索キー：" in code page 932, in UTF-8 and in EUC-JP.
inline constexpr std::string_view SearchKey = "\x8C\x9F\x8D\xF5\x83\x4C\x81\x5B\x81\x46";
inline constexpr std::string_view Utf8SearchKey =
    "\xE6\xA4\x9C\xE7\xB4\xA2\xE3\x82\xAD\xE3\x83\xBC\xEF\xBC\x9A";
inline constexpr std::string_view EucJpSearchKey = "\xB8\xA1\xBA\xF7\xA5\xAD\xA1\xBC\xA1\xA7";

constexpr std::string_view SearchKeyIn(text::Encoding encoding) {
  return encoding == text::Encoding::Utf8    ? Utf8SearchKey
         : encoding == text::Encoding::EucJp ? EucJpSearchKey
                                             : SearchKey;
}

// The columns of a header line the page and the index show, 1-based, in
// characters of the log's encoding: the document's number (which also
// names its anchors), its code, its date, the band value the row's colour
// is ranked by, and the title from its column to the line's end. The line
// after the header shows its code column too, and its text from
// SecondLineTextFrom.
struct HeaderColumn {
  std::int64_t first;
  std::int64_t length;
};
inline constexpr HeaderColumn NumberColumn{1, 3};
inline constexpr HeaderColumn CodeColumn{7, 8};
inline constexpr HeaderColumn DateColumn{17, 5};
inline constexpr HeaderColumn BandColumn{23, 6};
inline constexpr std::int64_t TitleFrom = 30;
inline constexpr std::int64_t SecondLineTextFrom = 22;

// A header has more characters than this.
inline constexpr std::int64_t HeaderShortLimit = 30;

// What each of the first columns of a header must hold; an empty set takes
// any character.
inline constexpr std::array<std::string_view, 28> HeaderColumns = [] {
  std::array<std::string_view, 28> columns{};
  for (int p : {1, 2, 3, 10, 14, 18, 28}) columns[p - 1] = DigitSet;
  for (int p : {7, 8, 9}) columns[p - 1] = UpperSet;
  columns[19 - 1] = SlashSet;
  return columns;
}();

// True when the line passes the header column test. Lines of 30 characters
// or fewer never pass.
bool IsHeaderCandidate(std::string_view line, text::Encoding encoding = text::Encoding::ShiftJis);
// The same for a line whose number of characters, `chars`, is known.
bool IsHeaderCandidate(std::string_view line, std::int64_t chars,
                       text::Encoding encoding = text::Encoding::ShiftJis);

// A quick test that settles most lines before IsHeaderCandidate walks them:
// false when a line of `chars` characters starting with `line` cannot pass
// it. Only the length and the first byte are looked at.
inline bool MayBeHeader(std::string_view line, std::int64_t chars) {
  static constexpr std::array<bool, 256> FirstBytes = [] {
    std::array<bool, 256> bytes{};
    for (int b = 0; b < 256; ++b) bytes[b] = HeaderColumns[0].empty();
    for (const char c : HeaderColumns[0]) bytes[static_cast<unsigned char>(c)] = true;
    return bytes;
  }();
  return chars > HeaderShortLimit && FirstBytes[static_cast<unsigned char>(line[0])];
}

}  // namespace tesvon::log
