/*
 * These tests cover the Shift_JIS-aware text routines. They count characters, slice by character
 * positions counted from 1, find a key only on character boundaries, and convert UTF-8 to code
 * page 932 with '?' for what it cannot hold. Inputs are made with Sjis or as raw bytes, so trail
 * bytes equal to ASCII punctuation appear in them.
 */
#include "text/text.h"
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include "tests/test_files.h"

namespace tesvon::text {
namespace {

using testing::Sjis;

// 表 is 0x95 0x5C: its trail byte is the value of "\". ソ is 0x83 0x5C.
// 毎 is 0x96 0x88 (trail byte above 0x80). 0x81 0x5B is ー, trail "[".
const std::string kHyo = "\x95\x5C";
// This is used where a match would end between ソ's lead and trail bytes.
const std::string kSo = "\x83\x5C";

// A lead byte counts as part of a pair only when a trail byte follows it. Otherwise it counts
// alone: "ab\x82" is 3 characters, and a lead byte before CR is one of 3. Bytes that decode to
// nothing and NUL bytes count one each.
TEST(CharCountTest, CountsShiftJisCharacters) {
  struct Case {
    const char* what;
    std::string text;
    std::int64_t chars;
  } cases[] = {
      {"empty", "", 0},
      {"ascii", "abc def", 7},
      {"long ascii run", std::string(37, 'x'), 37},
      {"double-byte", Sjis("検索キー："), 5},
      {"half-width katakana is one byte each", Sjis("ﾌｧｲﾙ"), 4},
      {"trail byte looking like a backslash", kHyo + "\\", 2},
      {"mixed", std::string("a") + Sjis("日本") + std::string("b") + Sjis("ﾃﾝﾄ"), 7},
      {"lead byte at the end", "ab\x82", 3},
      {"lead byte before a non-trail byte",
       "\x82\x0D"
       "a",
       3},
      {"lead byte before a lead byte that pairs", "\x81\x81\x40", 2},
      {"doubly-mapped codes", "\xED\x40\xFA\x5C", 2},
      {"undecodable single bytes", "\x80\xA0\xFD\xFE\xFF", 5},
      {"NUL bytes", std::string(3, '\0'), 3},
  };
  for (const auto& c : cases) EXPECT_EQ(CharCount(c.text), c.chars) << c.what;
}

TEST(SliceCharsTest, CutsOnCharacterBoundaries) {
  // t is counted in characters: a and b are 1 and 2, 日本語 is 3 to 5, and c and d are 6 and 7.
  const std::string t = std::string("ab") + Sjis("日本語") + "cd";  // 7 characters
  struct Case {
    std::int64_t start, n;
    std::string expected;
  } cases[] = {
      {1, 2, "ab"},
      {2, 2, std::string("b") + Sjis("日")},
      {3, 1, Sjis("日")},
      {3, 3, Sjis("日本語")},
      {5, 10, Sjis("語") + "cd"},
      {7, 1, "d"},
      {8, 1, ""},
      {100, 5, ""},
      {3, 0, ""},
      {1, 7, t},
      {1, 1000, t},
  };
  // Start 3 with length 1 gives 日, since "ab" takes positions 1 and 2. A start past the end gives
  // empty, and a length past the end is cut at the end.
  for (const auto& c : cases) {
    EXPECT_EQ(SliceChars(t, c.start, c.n), c.expected) << "start " << c.start << " n " << c.n;
  }
  EXPECT_EQ(LeftChars(t, 3), std::string("ab") + Sjis("日"));
  // Asking for more characters than the text holds gives the whole text.
  EXPECT_EQ(LeftChars("ab", 3), "ab");
  EXPECT_EQ(LeftChars(t, 0), "");
}

// The result is the 1-based character position of the first match, or 0 when there is none. "日本x"
// finds "x" at 3, since each kanji counts as one character. A match may not begin or end inside a
// two-byte character.
TEST(FindTextTest, MatchesOnlyOnCharacterBoundaries) {
  struct Case {
    const char* what;
    std::string text, key;
    std::int64_t position;
  } cases[] = {
      {"at start", Sjis("検索キー：登山"), Sjis("検索キー："), 1},
      {"inside", Sjis("  検索キー："), Sjis("検索キー："), 3},
      {"absent", Sjis("検索キー:"), Sjis("検索キー："), 0},
      {"position counts characters", Sjis("日本") + "x", "x", 3},
      {"trail byte that looks like a backslash is no match", kHyo, "\\", 0},
      {"real backslash after such a character", kHyo + "\\", "\\", 2},
      {"trail byte that looks like [ is no match", "\x81\x5B", "[", 0},
      {"match must not end inside a character", "a" + kSo, "a\x83", 0},
      {"a lead byte that opens no character counts alone", "\x82!a", "a", 3},
      {"key longer than text", "ab", "abc", 0},
      {"case-sensitive", "ABC", "b", 0},
      {"first occurrence", "abab", "b", 2},
      {"empty text", "", "a", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FindText(c.text, c.key), c.position) << c.what;
}

// Each character the code page lacks becomes one '?', and no look-alike is used, so é is not
// turned into e. Each malformed or cut sequence also becomes one '?'. A cut sequence must not
// swallow the ASCII byte that follows it.
TEST(Utf8ToCp932Test, ConvertsAndMarksWhatCodePage932CannotHold) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string expected;
  } cases[] = {
      {"ascii", "/home/user/log & more.txt", "/home/user/log & more.txt"},
      {"japanese", "検索", "\x8C\x9F\x8D\xF5"},
      {"half-width katakana", "ﾌ", "\xCC"},
      {"ideographic space", "\xE3\x80\x80", "\x81\x40"},
      {"character outside the code page",
       "a\xF0\x9F\x98\x80"
       "b",
       "a?b"},
      {"no look-alike for a letter the code page lacks", "caf\xC3\xA9", "caf?"},
      {"invalid utf-8 byte",
       "a\xFF"
       "b",
       "a?b"},
      {"cut sequence before ascii",
       "a\xE6\xA4"
       "b",
       "a?b"},
      {"cut sequence at the end", "a\xE6", "a?"},
      {"empty", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::Utf8ToCp932(c.utf8), c.expected) << c.what;
}

}  // namespace
}  // namespace tesvon::text
