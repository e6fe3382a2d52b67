#include "batch/command_line.h"

namespace tesvon::batch {
namespace {

CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = Action::UsageError;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
  constexpr std::string_view WidthPrefix = "--width=";
  CommandLine line;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg.empty()) {
      // Most likely an unset shell variable; no file has an empty name.
      return UsageError("empty LOG name");
    } else if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      line.logs.emplace_back(arg);
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--asc") {
      line.exports.push_back(Export::Ascending);
    } else if (arg == "--desc") {
      line.exports.push_back(Export::Descending);
    } else if (arg == "--text") {
      line.exports.push_back(Export::ReverseText);
    } else if (arg == "--width") {
      if (i + 1 == args.size()) return UsageError("option --width needs a value");
      line.widthText = args[++i];
    } else if (arg.starts_with(WidthPrefix)) {
      line.widthText = arg.substr(WidthPrefix.size());
    } else if (arg == "--help") {
      line.action = Action::ShowHelp;
      return line;
    } else if (arg == "--version") {
      line.action = Action::ShowVersion;
      return line;
    } else {
      return UsageError("unknown option: " + std::string(arg));
    }
  }
  if (line.logs.empty()) return UsageError("no LOG given");
  return line;
}

std::string UsageText() {
  return std::string(Synopsis) +
         "\n"
         "Loads each LOG in turn and writes beside it, in the order the options\n"
         "are given:\n"
         "  --asc         the HTML page in file order (LOG.htm)\n"
         "  --desc        the HTML page in reverse document order (LOG.htm)\n"
         "  --text        the documents in reverse order as text (LOG.R)\n"
         "  --width TEXT  characters per line in the page's document text\n"
         "                (1 to 32766; default 50)\n"
         "  --help        show this text\n"
         "  --version     show the version\n"
         "Results go to standard output, failures to standard error.\n"
         "Exit status: 0 all done, 1 a step failed or a log was empty,\n"
         "2 usage error.\n";
}

}  // namespace tesvon::batch
