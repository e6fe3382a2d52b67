// The progress line as text: cut to the terminal's width, as the terminal
// counts columns, so that it never wraps and leaves a row behind.

#include "batch/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/terminal_width.h"

namespace tesvon::batch {
namespace {

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(ProgressLine, WideEmojiAmbiguousAndMarksCountAsTheTerminalDrawsThem) {
  const std::string smile = "\U0001F600";
  struct Case {
    std::string log;
    int columns;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"a.log", 80, "[2/9] a.log"},
      // 23 columns of room: 5 + 2 * 8 + 2 fills it exactly, one more is cut.
      {"ログ/" + Repeat(smile, 8) + "xy", 30, "[2/9] ログ/" + Repeat(smile, 8) + "xy"},
      {"ログ/" + Repeat(smile, 8) + "xyz", 30, "[2/9] .../" + Repeat(smile, 8) + "xyz"},
      {"絵文字" + Repeat(smile, 12) + ".log", 30, "[2/9] ..." + Repeat(smile, 8) + ".log"},
      {"絵文字" + Repeat(smile, 12) + ".log", 31, "[2/9] ..." + Repeat(smile, 8) + ".log"},
      {Repeat("○", 30) + ".log", 30, "[2/9] ..." + Repeat("○", 8) + ".log"},
      {Repeat("①※─", 10), 30, "[2/9] ...─" + Repeat("①※─", 3)},
      // Marks stay with their letter, and cost no column.
      {Repeat("e\u0301", 30), 30, "[2/9] ..." + Repeat("e\u0301", 20)},
      {Repeat("ｶﾞ", 30), 30, "[2/9] ..." + Repeat("ｶﾞ", 10)},
      // No room for any of the name.
      {"forum.log", 12, "[2/9] ...og"},
      {"forum.log", 10, "[2/9] "},
      {"forum.log", 5, "[2/9"},
      {"forum.log", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log + " in " + std::to_string(c.columns));
    EXPECT_EQ(ProgressLine(2, 9, c.log, c.columns), c.line);
  }
}

TEST(ProgressLine, NeverWiderThanOneColumnLessThanTheTerminalNorCutInACharacter) {
  const std::vector<std::string> logs = {
      "forum.log",
      "過去ログ/1999/会議室.log",
      "\U0001F600\U0001F300\U0001F9FF\U0001F1EF\U0001F1F5.log",
      "○①※─αｱｲ.log",
      "か\u3099き\u3099e\u0301\u0301.log",
      "\U0001F468\u200D\U0001F469\u200D\U0001F467\u2764\uFE0F.log",
  };
  for (const std::string& log : logs) {
    for (int columns = 1; columns <= 50; ++columns) {
      SCOPED_TRACE(log + " in " + std::to_string(columns));
      const std::string line = ProgressLine(12, 345, log, columns);
      EXPECT_LE(text::TextColumns(line), columns - 1);
      const std::string head = "[12/345] ";
      if (line.size() <= head.size()) {
        EXPECT_TRUE(head.starts_with(line));
        continue;
      }
      ASSERT_TRUE(line.starts_with(head));
      std::string_view name = std::string_view(line).substr(head.size());
      if (name == log) continue;
      ASSERT_TRUE(name.starts_with("..."));
      name.remove_prefix(3);
      // The kept end of the log's name, begun on a character of its own.
      EXPECT_TRUE(log.ends_with(name));
      const std::string_view before = std::string_view(log).substr(0, log.size() - name.size());
      if (name.empty()) continue;
      EXPECT_NE(static_cast<unsigned char>(name[0]) & 0xC0, 0x80);
      EXPECT_FALSE(name.starts_with("\u3099") || name.starts_with("\u0301") ||
                   name.starts_with("\uFE0F") || name.starts_with("\u200D") ||
                   before.ends_with("\u200D"));
    }
  }
}

}  // namespace
}  // namespace tesvon::batch
