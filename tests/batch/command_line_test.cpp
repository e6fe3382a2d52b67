#include "batch/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesvon::batch {
namespace {

using enum Export;

std::string Describe(const std::vector<std::string_view>& args) {
  std::string text;
  for (std::string_view arg : args) text.append("[").append(arg).append("]");
  return text;
}

TEST(ParseCommandLine, ConvertCases) {
  struct Case {
    std::vector<std::string_view> args;
    std::string width;
    std::vector<Export> exports;
    std::vector<std::string> logs;
  };
  const Case cases[] = {
      {{"a.log"}, "50", {}, {"a.log"}},
      {{"--text", "--asc", "--desc", "a.log", "b.log"},
       "50", {ReverseText, Ascending, Descending}, {"a.log", "b.log"}},
      // Options after a LOG still apply to every LOG, in their own order.
      {{"a.log", "--desc", "b.log", "--asc"}, "50", {Descending, Ascending}, {"a.log", "b.log"}},
      {{"--asc", "--asc", "a.log"}, "50", {Ascending, Ascending}, {"a.log"}},
      // The last width wins, whichever form it takes.
      {{"--width", "10", "--width=20", "a.log"}, "20", {}, {"a.log"}},
      {{"--width=20", "--width", "30", "a.log"}, "30", {}, {"a.log"}},
      // A width is taken as it stands; the export judges it.
      {{"--width", "-5", "a.log"}, "-5", {}, {"a.log"}},
      {{"--width", "--asc", "a.log"}, "--asc", {}, {"a.log"}},
      {{"--width=", "a.log"}, "", {}, {"a.log"}},
      {{"--width", " ３０ ", "a.log"}, " ３０ ", {}, {"a.log"}},
      // "--" ends the options; "-" alone is a file name.
      {{"--asc", "--", "--text", "-"}, "50", {Ascending}, {"--text", "-"}},
      {{"-", "--", "--"}, "50", {}, {"-", "--"}},
      {{"変換 & ログ.txt"}, "50", {}, {"変換 & ログ.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.args));
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, Action::Convert) << line.error;
    EXPECT_EQ(line.widthText, c.width);
    EXPECT_EQ(line.exports, c.exports);
    EXPECT_EQ(line.logs, c.logs);
  }
}

TEST(ParseCommandLine, OtherActions) {
  struct Case {
    std::vector<std::string_view> args;
    Action action;
    std::string error;
  };
  const Case cases[] = {
      {{"--help"}, Action::ShowHelp, ""},
      {{"--version"}, Action::ShowVersion, ""},
      // Help and version stop the reading where they stand.
      {{"--asc", "a.log", "--help", "--bogus"}, Action::ShowHelp, ""},
      {{"--version", "--help"}, Action::ShowVersion, ""},
      {{"--bogus", "--help"}, Action::UsageError, "unknown option: --bogus"},
      {{}, Action::UsageError, "no LOG given"},
      {{"--asc", "--text", "--width", "10"}, Action::UsageError, "no LOG given"},
      {{"--asc", "--"}, Action::UsageError, "no LOG given"},
      {{"a.log", "--width"}, Action::UsageError, "option --width needs a value"},
      {{"-x", "a.log"}, Action::UsageError, "unknown option: -x"},
      {{"a.log", "--ASC"}, Action::UsageError, "unknown option: --ASC"},
      {{"--widths=3", "a.log"}, Action::UsageError, "unknown option: --widths=3"},
      {{"a.log", ""}, Action::UsageError, "empty LOG name"},
      {{"--", ""}, Action::UsageError, "empty LOG name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.args));
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.error, c.error);
  }
}

}  // namespace
}  // namespace tesvon::batch
