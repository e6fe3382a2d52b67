#pragma once
// The batch tool's command line:
//   tesvon-batch [--width TEXT] [--asc] [--desc] [--text] LOG...
//
// Rules beyond the synopsis:
// - Options and LOGs may be mixed; every export option applies to every LOG,
//   and the exports run in the order their options stand. An export option
//   given twice runs twice.
// - --width TEXT (or --width=TEXT) sets the text of the number field for the
//   whole run; given twice, the last one wins. Its value is taken as it is,
//   even when it starts with "-", and judged only at each HTML export.
// - "--" ends the options: every later argument is a LOG. A lone "-" is a
//   LOG (a file of that name), not standard input. An empty argument is a
//   usage error.
// - --help and --version end the reading of the command line where they
//   stand: whatever follows them is not looked at.

#include <string>
#include <string_view>
#include <vector>

namespace tesvon::batch {

enum class Export { Ascending, Descending, ReverseText };

enum class Action { Convert, ShowHelp, ShowVersion, UsageError };

struct CommandLine {
  Action action = Action::Convert;
  std::string widthText = "50";
  std::vector<Export> exports;
  std::vector<std::string> logs;
  // For UsageError: one line that names what is wrong.
  std::string error;
};

CommandLine ParseCommandLine(const std::vector<std::string_view>& args);

inline constexpr std::string_view Synopsis =
    "usage: tesvon-batch [--width TEXT] [--asc] [--desc] [--text] LOG...";

// The text of --help, each line ending in "\n"; its first line is Synopsis.
std::string UsageText();

}  // namespace tesvon::batch
