// Columns on a terminal, as a Japanese user's terminal draws them: the
// progress line is cut by them and must never wrap.

#include "text/terminal_width.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/well_formed_utf8.h"

namespace tesvon::text {
namespace {

TEST(TextColumns, WideEmojiAmbiguousAndZeroWidthCharacters) {
  struct Case {
    std::string text;
    std::int64_t columns;
  };
  const std::vector<Case> cases = {
      {"", 0},
      {"forum.log", 9},
      // Kana, kanji, the ideographic space, full-width forms: two each.
      {"ログ会議室", 10},
      {"\u3000Ａ！", 6},
      {"\uFFE0\uFFE6", 4},
      // Half-width katakana and forms stay narrow.
      {"ﾃﾝﾄ\uFF61\uFFE8", 5},
      // Emoji of every block, the Unicode 15 ones and the regional
      // indicators among them.
      {"\U0001F600", 2},
      {"a\U0001F300b\U0001F64F", 6},
      {"\U0001F90C\U0001F9FF\U0001FAF8\U0001F6DC", 8},
      {"\u231A\u2614\u26A1", 6},
      {"\U0001F1EF\U0001F1F5", 4},
      // East Asian ambiguous: drawn wide by Japanese terminals.
      {"○①※─", 8},
      {"α×°§", 8},
      {"\uE000", 2},
      // Ideographs beyond the first plane, Unicode 15's too, and small kana.
      {"\U00020000\U0002A6DF\U00031350\U0001B132", 8},
      // Marks take no column of their own; nor do the format characters.
      {"e\u0301", 1},
      {"か\u3099", 2},
      {"a\u200B\u200D\uFEFFb", 2},
      {"\u1100\u1161\u11A8", 2},
      // A joined family counts each of its people: terminals that draw it
      // as one picture take fewer columns, never more.
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 6},
      // The emoji selector asks for the picture; the text selector does not.
      {"\u2764\uFE0F", 2},
      {"\u2764\uFE0E", 1},
      {"\u00AD\u0600", 3},
      // A byte of no character is drawn as a replacement character, which
      // is ambiguous.
      {"a\xFF\xE3\x81", 7},
      {"\u2600\u00A0\u0410", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextColumns(c.text), c.columns);
  }
}

TEST(CharColumns, EdgesOfTheRanges) {
  struct Case {
    char32_t c;
    int columns;
  };
  const Case cases[] = {
      {0x20, 1},     {0x7E, 1},    {0xA0, 1},    {0xA1, 2},    {0x02FF, 1},  {0x0300, 0},
      {0x036F, 0},   {0x0370, 1},  {0x0391, 2},  {0x10FF, 1},  {0x1100, 2},  {0x115F, 2},
      {0x1160, 0},   {0x11FF, 0},  {0x1200, 1},  {0x2E7F, 1},  {0x2E80, 2},  {0x303E, 2},
      {0x3099, 0},   {0x309A, 0},  {0xA4CF, 1},  {0xA4D0, 1},  {0xAC00, 2},  {0xD7A3, 2},
      {0xD7A4, 1},   {0xD7B0, 0},  {0xF8FF, 2},  {0xF900, 2},  {0xFAFF, 2},  {0xFE0F, 0},
      {0xFF00, 1},   {0xFF01, 2},  {0xFF60, 2},  {0xFF61, 1},  {0xFFDC, 1},  {0xFFE0, 2},
      {0xFFE6, 2},   {0xFFE7, 1},  {0xFFFD, 2},  {0x1F1E5, 1}, {0x1F1E6, 2}, {0x1F1FF, 2},
      {0x1F2FF, 1},  {0x1F300, 2}, {0x1F64F, 2}, {0x1F650, 1}, {0x1F90B, 1}, {0x1F90C, 2},
      {0x1F9FF, 2},  {0x1FAFF, 1}, {0x1FAF0, 2}, {0x1FFFF, 1}, {0x20000, 2}, {0x2FFFD, 2},
      {0x2FFFE, 1},  {0x3FFFD, 2}, {0xE0001, 0}, {0xE0100, 0}, {0xE01EF, 0}, {0xF0000, 2},
      {0x10FFFD, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CharColumns(c.c), c.columns) << std::hex << static_cast<std::uint32_t>(c.c);
}

// The ending kept of a name that does not fit: never wider than the room,
// never begun inside a character or on a mark or joined character, and as
// long as the room allows.
TEST(TailWithin, FitsTheRoomAndNeverSplitsACharacter) {
  const std::vector<std::string> texts = {
      "forum.log",
      "ログ/会議室.log",
      "\U0001F600\U0001F600x\U0001F600.log",
      "○①※─ｱ.log",
      "e\u0301e\u0301\u0301か\u3099.log",
      "\U0001F468\u200D\U0001F469\u200D\U0001F467 family",
      "\u2764\uFE0F\u2764\uFE0F",
  };
  for (const std::string& t : texts) {
    for (std::int64_t room = 0; room <= TextColumns(t) + 1; ++room) {
      SCOPED_TRACE(t + " in " + std::to_string(room));
      const std::size_t from = TailWithin(t, room);
      ASSERT_LE(from, t.size());
      const std::string_view tail = std::string_view(t).substr(from);
      EXPECT_LE(TextColumns(tail), room);
      if (from == 0) continue;
      // Begun on a character of its own: the bytes before it end with a
      // whole character that is no joiner, and the first is no mark.
      const std::string_view before = std::string_view(t).substr(0, from);
      EXPECT_NE(static_cast<unsigned char>(t[from]) & 0xC0, 0x80);
      EXPECT_FALSE(before.ends_with("\u200D"));
      EXPECT_FALSE(tail.starts_with("\u0301") || tail.starts_with("\u3099") ||
                   tail.starts_with("\u200D") || tail.starts_with("\uFE0F"));
      // One character more would not have fitted.
      const auto attached = [&](std::size_t at) {
        const std::string_view rest = std::string_view(t).substr(at);
        return (static_cast<unsigned char>(t[at]) & 0xC0) == 0x80 || rest.starts_with("\u0301") ||
               rest.starts_with("\u3099") || rest.starts_with("\u200D") ||
               rest.starts_with("\uFE0F") || std::string_view(t).substr(0, at).ends_with("\u200D");
      };
      std::size_t previous = from - 1;
      while (previous > 0 && attached(previous)) --previous;
      EXPECT_GT(TextColumns(std::string_view(t).substr(previous)), room);
    }
  }
  const struct {
    std::string text;
    std::int64_t room;
    std::string tail;
  } exact[] = {
      {"\U0001F600\U0001F600x.log", 7, "\U0001F600x.log"},
      {"\U0001F600\U0001F600x.log", 6, "x.log"},
      {"ab\u00E9e\u0301.log", 5, "e\u0301.log"},
      {"○①.log", 6, "①.log"},
      {"x\U0001F469\u200D\U0001F467.log", 8, "\U0001F469\u200D\U0001F467.log"},
      {"x\U0001F469\u200D\U0001F467.log", 7, ".log"},
  };
  for (const auto& c : exact) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(std::string_view(c.text).substr(TailWithin(c.text, c.room)), c.tail);
  }
}

}  // namespace
}  // namespace tesvon::text
