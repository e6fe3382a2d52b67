/*
 * Turns the program's arguments into a CommandLine: each argument is a log, a flag, or an option
 * with a value, and any refusal returns at once as a usage error with a translated message. Value
 * options are matched by MatchValue in several spellings, and exports are kept without repeats.
 * After the loop, checks across options run in a fixed order: a log and an export are needed,
 * ascending excludes descending, pruning needs an archive, then the width and jobs texts are
 * validated. Help and version return as soon as they are met, so later arguments go unchecked.
 */
#include "batch/command_line.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "batch/batch_texts.h"
#include "batch/translations.h"
#include "export/html_page.h"
#include "platform/utf8_paths.h"
#include "text/shown_name.h"

namespace tesvon::batch {
namespace {

CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = Action::UsageError;
  line.error = std::move(error);
  return line;
}

// An option that takes a value, in its long and short spellings.
struct ValueOption {
  std::string_view longName;   // "--width"
  std::string_view shortName;  // "-o", or empty
};

constexpr ValueOption Width{"--width", ""};
constexpr ValueOption OutputDir{"--output-dir", "-o"};
constexpr ValueOption Jobs{"--jobs", "-j"};
constexpr ValueOption Index{"--index", ""};

// Matches `arg` against the option. On a match sets `value` (taking the next
// argument when the value stands apart) and returns true; `missing` is set
// when the value should follow but nothing does.
bool MatchValue(const ValueOption& option, const std::vector<std::string_view>& args,
                std::size_t& i, std::string_view& value, bool& missing) {
  // Spellings taken, with --width and -o as examples: "--width" "80" uses the next argument,
  // "--width=80" gives "80", "--width=" gives an empty value, and "-odir" gives "dir"; "--width80"
  // matches nothing.
  const std::string_view arg = args[i];
  if (arg == option.longName || (!option.shortName.empty() && arg == option.shortName)) {
    // The option is still reported as matched, with `value` left as it was, so the caller can name
    // the option in its error.
    if (i + 1 == args.size()) {
      missing = true;
      return true;
    }
    value = args[++i];
    return true;
  }
  if (arg.size() > option.longName.size() + 1 && arg.starts_with(option.longName) &&
      arg[option.longName.size()] == '=') {
    value = arg.substr(option.longName.size() + 1);
    return true;
  }
  if (arg.size() == option.longName.size() + 1 && arg.starts_with(option.longName) &&
      arg.back() == '=') {
    value = {};
    return true;
  }
  if (!option.shortName.empty() && arg.size() > option.shortName.size() &&
      arg.starts_with(option.shortName)) {
    value = arg.substr(option.shortName.size());
    return true;
  }
  return false;
}

// Keeps the order in which exports were first named; a repeated flag adds nothing.
void AddExport(CommandLine& line, Export which) {
  if (std::find(line.exports.begin(), line.exports.end(), which) == line.exports.end())
    line.exports.push_back(which);
}

bool Has(const CommandLine& line, Export which) {
  return std::find(line.exports.begin(), line.exports.end(), which) != line.exports.end();
}

}  // namespace

// Both page orders give a Page; only ReverseText gives the reverse text kind.
exporting::OutputKind KindOf(Export which) {
  return which == Export::ReverseText ? exporting::OutputKind::ReverseText
                                      : exporting::OutputKind::Page;
}

CommandLine ParseCommandLine(const std::vector<std::string_view>& args) {
  CommandLine line;
  bool optionsEnded = false;
  std::string_view jobsText;
  bool jobsGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    std::string_view value;
    bool missing = false;
    if (arg.empty()) {
      // Most likely an unset shell variable; no file has an empty name.
      return UsageError(std::string(Tr(texts::EmptyLogName)));
    } else if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      // A lone "-" and anything after "--" are taken as log names, not options.
      line.logs.push_back(platform::SystemFormOfPath(arg));
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--asc") {
      AddExport(line, Export::Ascending);
    } else if (arg == "--desc") {
      AddExport(line, Export::Descending);
    } else if (arg == "--text") {
      AddExport(line, Export::ReverseText);
    } else if (arg == "--force") {
      line.force = true;
    } else if (arg == "--prune") {
      line.prune = true;
    } else if (arg == "--dry-run" || arg == "-n") {
      line.dryRun = true;
    } else if (arg == "--help" || arg == "-h") {
      line.action = Action::ShowHelp;
      return line;
    } else if (arg == "--version" || arg == "-V") {
      line.action = Action::ShowVersion;
      return line;
    } else if (MatchValue(Width, args, i, value, missing)) {
      if (missing) return UsageError(std::string(arg) + std::string(Tr(texts::NeedsValue)));
      line.widthText = value;
    } else if (MatchValue(OutputDir, args, i, value, missing)) {
      if (missing) return UsageError(std::string(arg) + std::string(Tr(texts::NeedsValue)));
      // An empty value, from "--output-dir=" or an empty next argument (taken by MatchValue
      // without the empty-argument check above), is refused and shown as "".
      line.outputDir = value.empty() ? std::string() : platform::SystemFormOfPath(value);
      if (line.outputDir.empty()) return UsageError(std::string(Tr(texts::NoFolder)) + "\"\"");
    } else if (MatchValue(Index, args, i, value, missing)) {
      // The message names only the long spelling, so "--index=" is reported as "--index".
      if (missing || value.empty())
        return UsageError(std::string(arg.substr(0, Index.longName.size())) +
                          std::string(Tr(texts::NeedsValue)));
      line.indexFile = platform::SystemFormOfPath(value);
    } else if (MatchValue(Jobs, args, i, value, missing)) {
      if (missing) return UsageError(std::string(arg) + std::string(Tr(texts::NeedsValue)));
      // The text is kept and checked after the loop, so a later --jobs replaces an earlier one, as
      // a later --width does.
      jobsText = value;
      jobsGiven = true;
    } else {
      return UsageError(std::string(Tr(texts::UnknownOption)) + text::ShownName(arg));
    }
  }
  if (line.logs.empty()) return UsageError(std::string(Tr(texts::NoLog)));
  if (line.exports.empty()) return UsageError(std::string(Tr(texts::NoExport)));
  if (Has(line, Export::Ascending) && Has(line, Export::Descending))
    return UsageError(std::string(Tr(texts::AscWithDesc)));
  // Only an archive knows which outputs are its own to remove.
  if (line.prune && line.outputDir.empty() && line.indexFile.empty())
    return UsageError(std::string(Tr(texts::PruneWithoutArchive)));
  // A usage error, in the user's language like the others: the window's
  // message for the same refusal is the product's Japanese.
  static_assert(exporting::MinLineWidth == 1 && exporting::MaxLineWidth == 32766,
                "texts::BadWidth names the page's limits");
  // The width text is checked whether or not --width was given.
  if (!exporting::LineWidthFromText(line.widthText))
    return UsageError(std::string(Tr(texts::BadWidth)) + text::ShownName(line.widthText));
  if (jobsGiven) {
    int jobs = 0;
    // from_chars takes a "-" but no "+" or space; a trailing remainder ("4x"), an out-of-range
    // number, an empty text or a value below 1 are all refused.
    const auto [end, error] =
        std::from_chars(jobsText.data(), jobsText.data() + jobsText.size(), jobs);
    if (jobsText.empty() || error != std::errc() || end != jobsText.data() + jobsText.size() ||
        jobs < 1)
      return UsageError(std::string(Tr(texts::BadJobs)) + text::ShownName(jobsText));
    line.jobs = jobs;
  }
  return line;
}

}  // namespace tesvon::batch
