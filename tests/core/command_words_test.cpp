// A Windows command line split into the program's arguments, with which
// words were wildcard patterns the user left unquoted, and what a pattern
// stands for among a folder's names. Pure text: the same on every system.

#include "platform/command_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/command_line_cases.h"

namespace tesvon::platform {
namespace {

TEST(CommandWordsTest, SplitsAsTheSystemDoesAndTellsUnquotedWildcards) {
  for (const testing::CommandLineCase& c : testing::kCommandLineCases) {
    const std::vector<CommandWord> words = SplitCommandLine(c.line);
    std::vector<std::string> texts;
    std::vector<bool> patterns;
    for (const CommandWord& word : words) {
      texts.push_back(word.text);
      patterns.push_back(word.pattern);
    }
    EXPECT_EQ(texts, c.words) << c.line;
    if (!c.patterns.empty()) {
      EXPECT_EQ(patterns, c.patterns) << c.line;
    }
  }
}

TEST(CommandWordsTest, PatternsMatchCharactersNotBytesAndIgnoreTheCaseOfLetters) {
  const struct {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"a.log", "*.log", true},
      {"A.LOG", "*.log", true},
      {"a.logx", "*.log", false},
      {"a.log.htm", "*.log", false},
      {"a.log", "?.log", true},
      {"ab.log", "?.log", false},
      {"過.log", "?.log", true},
      {"過去ログ 1999.log", "過去*.log", true},
      {"現在ログ.log", "過去*.log", false},
      {"noext", "*.*", true},
      {".hidden", "*", true},
      {"ac", "a*c", true},
      {"abcbc", "a*bc", true},
      {"abcb", "a*bc", false},
      {"", "*", true},
      {"a", "", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(CommandWordsTest, APatternStandsForItsMatchesByNameUnderItsFolderOrForItself) {
  const std::vector<std::string> names = {"b.log", "..",           "A.log", "c.txt", "a.log.htm",
                                          ".",     "過去ログ.log", "sub",   "B.log"};
  const struct {
    const char* pattern;
    std::vector<std::string> args;
  } cases[] = {
      {"*.log", {"A.log", "B.log", "b.log", "過去ログ.log"}},
      {"logs\\*.log", {"logs\\A.log", "logs\\B.log", "logs\\b.log", "logs\\過去ログ.log"}},
      {"D:/ログ/?.txt", {"D:/ログ/c.txt"}},
      {"C:s*", {"C:sub"}},
      {"*", {"A.log", "a.log.htm", "B.log", "b.log", "c.txt", "sub", "過去ログ.log"}},
      // A name before the longer names that start with it.
      {"a.log*", {"A.log", "a.log.htm"}},
      {"*.none", {"*.none"}},
      {"..\\x?", {"..\\x?"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandPattern(c.pattern, names), c.args) << c.pattern;
  // Typed on a command line: a quoted "*" or "?" stands for itself, also in
  // a word with an unquoted one, and no name on Windows holds one.
  const struct {
    const char* line;
    std::vector<std::string> args;
  } typed[] = {
      {"prog *.log", {"A.log", "B.log", "b.log", "過去ログ.log"}},
      {"prog \"*\"b*", {"*b*"}},
      {"prog \"*.\"log", {"*.log"}},
      {"prog b\"?\"*", {"b?*"}},
      {"prog \"su\"?", {"sub"}},
      {"prog \"*\".*", {"*.*"}},
  };
  for (const auto& c : typed) {
    const std::vector<CommandWord> words = SplitCommandLine(c.line);
    ASSERT_EQ(words.size(), 2u) << c.line;
    EXPECT_EQ(words[1].wildcards.size(), words[1].text.size()) << c.line;
    EXPECT_EQ(ExpandPattern(words[1], names), c.args) << c.line;
  }
  EXPECT_EQ(PatternFolder("D:/ログ/?.txt"), "D:/ログ/");
  EXPECT_EQ(PatternFolder("C:*.log"), "C:");
  EXPECT_EQ(PatternFolder("*.log"), "");
}

}  // namespace
}  // namespace tesvon::platform
