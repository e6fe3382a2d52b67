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
    std::string outputDir = "";
    int jobs = 1;
  };
  const Case cases[] = {
      {{"--text", "a.log"}, "50", {ReverseText}, {"a.log"}},
      {{"--text", "--asc", "a.log", "b.log"}, "50", {ReverseText, Ascending}, {"a.log", "b.log"}},
      // Options after a LOG still apply to every LOG, in their own order.
      {{"a.log", "--desc", "b.log", "--text"}, "50", {Descending, ReverseText}, {"a.log", "b.log"}},
      // A repeated export counts once, where it first stood.
      {{"--asc", "--text", "--asc", "a.log"}, "50", {Ascending, ReverseText}, {"a.log"}},
      // The last width wins, whichever form it takes; blanks around it are allowed.
      {{"--width", "10", "--width=20", "--asc", "a.log"}, "20", {Ascending}, {"a.log"}},
      {{"--width=20", "--width", " 30 ", "--asc", "a.log"}, " 30 ", {Ascending}, {"a.log"}},
      {{"--width", "32766", "--asc", "a.log"}, "32766", {Ascending}, {"a.log"}},
      // Typed with the input method on: full-width digits and blanks.
      {{"--width", "　７２　", "--asc", "a.log"}, "　７２　", {Ascending}, {"a.log"}},
      // A width only matters to a page, but is judged all the same.
      {{"--width", "7", "--text", "a.log"}, "7", {ReverseText}, {"a.log"}},
      // Every spelling of -o and -j; the last one given applies.
      {{"-o", "out", "--text", "a.log"}, "50", {ReverseText}, {"a.log"}, "out"},
      {{"-oout", "--text", "a.log"}, "50", {ReverseText}, {"a.log"}, "out"},
      {{"--output-dir", "-x", "--text", "a.log"}, "50", {ReverseText}, {"a.log"}, "-x"},
      {{"--output-dir=a b", "-o", "c", "--text", "a.log"}, "50", {ReverseText}, {"a.log"}, "c"},
      {{"-j", "2", "--text", "a.log"}, "50", {ReverseText}, {"a.log"}, "", 2},
      {{"-j8", "--jobs", "3", "--text", "a.log"}, "50", {ReverseText}, {"a.log"}, "", 3},
      {{"--jobs=16", "--text", "a.log"}, "50", {ReverseText}, {"a.log"}, "", 16},
      // "--" ends the options; "-" alone is a file name.
      {{"--asc", "--", "--text", "-"}, "50", {Ascending}, {"--text", "-"}},
      {{"--text", "-", "--", "--"}, "50", {ReverseText}, {"-", "--"}},
      {{"--text", "変換 & ログ.txt"}, "50", {ReverseText}, {"変換 & ログ.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Describe(c.args));
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, Action::Convert) << line.error;
    EXPECT_EQ(line.widthText, c.width);
    EXPECT_EQ(line.exports, c.exports);
    EXPECT_EQ(line.logs, c.logs);
    EXPECT_EQ(line.outputDir, c.outputDir);
    EXPECT_EQ(line.jobs, c.jobs);
  }
}

TEST(ParseCommandLine, OtherActions) {
  const std::string width = "--width needs a whole number from 1 to 32766, not: ";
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
      {{"--asc", "--desc", "--version"}, Action::ShowVersion, ""},
      {{"--bogus", "--help"}, Action::UsageError, "unknown option: --bogus"},
      {{}, Action::UsageError, "no LOG given"},
      {{"--asc", "--text", "--width", "10"}, Action::UsageError, "no LOG given"},
      {{"--asc", "--"}, Action::UsageError, "no LOG given"},
      {{"a.log"}, Action::UsageError, "no export option given (--asc, --desc or --text)"},
      {{"--desc", "a.log", "--asc"},
       Action::UsageError,
       "--asc and --desc both write LOG.htm; give one of them"},
      {{"--text", "a.log", "--width"}, Action::UsageError, "--width needs a value"},
      {{"--text", "a.log", "-j"}, Action::UsageError, "-j needs a value"},
      {{"--text", "a.log", "--output-dir"}, Action::UsageError, "--output-dir needs a value"},
      {{"-x", "a.log"}, Action::UsageError, "unknown option: -x"},
      {{"a.log", "--ASC"}, Action::UsageError, "unknown option: --ASC"},
      {{"--widths=3", "a.log"}, Action::UsageError, "unknown option: --widths=3"},
      {{"a.log", ""}, Action::UsageError, "empty LOG name"},
      {{"--", ""}, Action::UsageError, "empty LOG name"},
      {{"--text", "-o", "", "a.log"}, Action::UsageError, "-o: no such folder: \"\""},
      {{"--text", "--output-dir=", "a.log"}, Action::UsageError, "-o: no such folder: \"\""},
      {{"--text", "-j", "0", "a.log"},
       Action::UsageError,
       "-j needs a whole number from 1 up, not: 0"},
      {{"--text", "--jobs=", "a.log"},
       Action::UsageError,
       "-j needs a whole number from 1 up, not: "},
      {{"--text", "-j", "+2", "a.log"},
       Action::UsageError,
       "-j needs a whole number from 1 up, not: +2"},
      {{"--text", "-j", "2x", "a.log"},
       Action::UsageError,
       "-j needs a whole number from 1 up, not: 2x"},
      {{"--width", "0", "--asc", "a.log"}, Action::UsageError, width + "0"},
      {{"--width", "32767", "--text", "a.log"}, Action::UsageError, width + "32767"},
      {{"--width=", "--asc", "a.log"}, Action::UsageError, width},
      {{"--width", "７２文字", "--asc", "a.log"}, Action::UsageError, width + "７２文字"},
      // The option that follows is taken for the width, as the reason shows.
      {{"--width", "--asc", "--text", "a.log"}, Action::UsageError, width + "--asc"},
      // A control in the value is shown escaped, not sent to the terminal.
      {{"--width", "1\x1b[2J", "--asc", "a.log"}, Action::UsageError, width + "1\\x1B[2J"},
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
