#include "batch/command_line.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

#include "batch/batch_texts.h"
#include "batch/translations.h"
#include "export/html_page.h"
#include "platform/file_identity.h"
#include "platform/utf8_paths.h"
#include "text/shown_name.h"

namespace tesvon::batch {
namespace {

namespace fs = std::filesystem;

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
  const std::string_view arg = args[i];
  if (arg == option.longName || (!option.shortName.empty() && arg == option.shortName)) {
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

void AddExport(CommandLine& line, Export which) {
  if (std::find(line.exports.begin(), line.exports.end(), which) == line.exports.end())
    line.exports.push_back(which);
}

bool Has(const CommandLine& line, Export which) {
  return std::find(line.exports.begin(), line.exports.end(), which) != line.exports.end();
}

// The outputs each log of the run gets.
std::vector<exporting::OutputKind> Outputs(const CommandLine& line) {
  std::vector<exporting::OutputKind> kinds;
  if (Has(line, Export::Ascending) || Has(line, Export::Descending))
    kinds.push_back(exporting::OutputKind::Page);
  if (Has(line, Export::ReverseText)) kinds.push_back(exporting::OutputKind::ReverseText);
  return kinds;
}

}  // namespace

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
      line.logs.push_back(platform::SystemFormOfPath(arg));
    } else if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--asc") {
      AddExport(line, Export::Ascending);
    } else if (arg == "--desc") {
      AddExport(line, Export::Descending);
    } else if (arg == "--text") {
      AddExport(line, Export::ReverseText);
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
      line.outputDir = value.empty() ? std::string() : platform::SystemFormOfPath(value);
      if (line.outputDir.empty()) return UsageError(std::string(Tr(texts::NoFolder)) + "\"\"");
    } else if (MatchValue(Index, args, i, value, missing)) {
      if (missing || value.empty())
        return UsageError(std::string(arg.substr(0, Index.longName.size())) +
                          std::string(Tr(texts::NeedsValue)));
      line.indexFile = platform::SystemFormOfPath(value);
    } else if (MatchValue(Jobs, args, i, value, missing)) {
      if (missing) return UsageError(std::string(arg) + std::string(Tr(texts::NeedsValue)));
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
  // A usage error, in the user's language like the others: the window's
  // message for the same refusal is the product's Japanese.
  static_assert(exporting::MinLineWidth == 1 && exporting::MaxLineWidth == 32766,
                "texts::BadWidth names the page's limits");
  if (!exporting::LineWidthFromText(line.widthText))
    return UsageError(std::string(Tr(texts::BadWidth)) + text::ShownName(line.widthText));
  if (jobsGiven) {
    int jobs = 0;
    const auto [end, error] =
        std::from_chars(jobsText.data(), jobsText.data() + jobsText.size(), jobs);
    if (jobsText.empty() || error != std::errc() || end != jobsText.data() + jobsText.size() ||
        jobs < 1)
      return UsageError(std::string(Tr(texts::BadJobs)) + text::ShownName(jobsText));
    line.jobs = jobs;
  }
  return line;
}

namespace {

// What -o makes of a job's path: the path below its FOLDER, or the name of
// a LOG named on its own.
std::string OutputName(const LogJob& job) {
  return job.Found() ? job.relative
                     : platform::Utf8FromPath(platform::PathFromUtf8(job.path).filename());
}

// The absolute form of `path` with "." and ".." worked out by name, its
// letters as the system compares them.
std::string Lexical(const std::string& path) {
  std::error_code error;
  return platform::NameKey(
      platform::Utf8FromPath(fs::absolute(platform::PathFromUtf8(path), error).lexically_normal()));
}

std::string CheckOutputs(const CommandLine& line, const std::vector<LogJob>& jobs) {
  if (!line.outputDir.empty()) {
    // One name below DIR, one pair of outputs: the second log would
    // overwrite the first one's files.
    std::map<std::string, const std::string*> byName;
    for (const LogJob& job : jobs) {
      if (job.error != 0) continue;
      const std::string name = OutputName(job);
      if (name.empty()) continue;  // a folder's path; its load fails on its own
      // Compared as the system compares names: on Windows "A.LOG" and
      // "a.log" are one file, whether DIR is there yet or not.
      const auto [at, added] = byName.emplace(platform::NameKey(name), &job.path);
      if (!added)
        return std::string(Tr(texts::SameName)) + text::ShownName(*at->second) +
               std::string(Tr(texts::And)) + text::ShownName(job.path);
    }
  }

  // Files are told apart by what they are, not by how they are spelled:
  // "a.log", "./a.log", a link and a hard link to it are one file. A name
  // that does not exist yet is told by its folder, however that is reached.
  std::map<platform::FileIdentity, const std::string*> logs;
  for (const LogJob& job : jobs) {
    if (job.error != 0) continue;
    const auto identity = platform::FileIdentityOf(job.path);
    if (!identity) continue;  // cannot be looked at; its load fails on its own
    const auto [at, added] = logs.emplace(*identity, &job.path);
    if (!added)
      return std::string(Tr(texts::SameLog)) + text::ShownName(*at->second) +
             std::string(Tr(texts::And)) + text::ShownName(job.path);
  }
  // An output replaces the file its name holds, even a link: that file must
  // be no log, and no other output. An output in a folder still to be made
  // replaces nothing yet, and the names below DIR are told apart above.
  std::map<platform::FileIdentity, std::string> outputs;
  for (const LogJob& job : jobs) {
    if (job.error != 0) continue;
    for (const exporting::OutputKind kind : Outputs(line)) {
      const std::string output = exporting::OutputName(OutputBase(line, job), kind);
      const auto identity = platform::ReplacedFileIdentityOf(output);
      if (!identity) continue;  // its folder cannot be looked at; writing it fails on its own
      if (const auto hit = logs.find(*identity); hit != logs.end())
        return std::string(Tr(texts::OutputIsLog)) + text::ShownName(*hit->second);
      const auto [at, added] = outputs.emplace(*identity, output);
      if (!added)
        return std::string(Tr(texts::SameOutput)) + text::ShownName(at->second) +
               std::string(Tr(texts::And)) + text::ShownName(output);
    }
  }
  if (!line.indexFile.empty()) {
    // The index is one more output: by what it replaces, and by its name
    // for outputs in folders still to be made.
    const std::string index = Lexical(line.indexFile);
    const auto identity = platform::ReplacedFileIdentityOf(line.indexFile);
    if (identity) {
      if (const auto hit = logs.find(*identity); hit != logs.end())
        return std::string(Tr(texts::IndexIsLog)) + text::ShownName(*hit->second);
      if (const auto hit = outputs.find(*identity); hit != outputs.end())
        return std::string(Tr(texts::IndexIsOutput)) + text::ShownName(hit->second);
    }
    for (const LogJob& job : jobs) {
      if (job.error != 0) continue;
      if (Lexical(job.path) == index)
        return std::string(Tr(texts::IndexIsLog)) + text::ShownName(job.path);
      for (const exporting::OutputKind kind : Outputs(line)) {
        const std::string output = exporting::OutputName(OutputBase(line, job), kind);
        if (Lexical(output) == index)
          return std::string(Tr(texts::IndexIsOutput)) + text::ShownName(output);
      }
    }
  }
  return {};
}

// Whether `path` is a folder or can be made one: no file stands in its way,
// neither the path itself, nor a link to nowhere there (which making it
// would fail on), nor the nearest part of it that is there. A part that
// cannot be looked at is left to making the folder, which says why.
bool CanBeFolder(fs::path path) {
  const auto absent = [](const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
  };
  while (!path.empty()) {
    std::error_code error;
    const fs::file_status entry = fs::symlink_status(path, error);
    if (fs::exists(entry)) {
      // A link is judged by where it leads.
      std::error_code targetError;
      const fs::file_status target = fs::status(path, targetError);
      if (fs::exists(target)) return fs::is_directory(target);
      return !absent(targetError);
    }
    if (error && !absent(error)) return true;
    const fs::path parent = path.parent_path();
    if (parent == path) return true;
    path = parent;
  }
  return true;
}

}  // namespace

Plan MakePlan(const CommandLine& line) {
  Plan plan;
  ScanSkips skips;
  if (!line.outputDir.empty()) {
    // A folder that is not there yet is made when the first output needs it.
    const fs::path outputDir = platform::PathFromUtf8(line.outputDir);
    std::error_code error;
    const fs::file_status status = fs::status(outputDir, error);
    if (!CanBeFolder(outputDir)) {
      plan.error = std::string(Tr(texts::NotFolder)) + text::ShownName(line.outputDir);
      return plan;
    }
    if (fs::exists(status)) skips.outputFolder = platform::FileIdentityOf(line.outputDir);
  }
  // The index of an earlier run inside a scanned folder is the tool's own,
  // not a log of the next run.
  if (!line.indexFile.empty()) {
    if (const auto identity = platform::FileIdentityOf(line.indexFile))
      skips.ownFiles.push_back(
          {platform::Utf8FromPath(platform::PathFromUtf8(line.indexFile).filename()), *identity});
  }
  plan.jobs = ScanLogs(line.logs, skips);
  plan.error = CheckOutputs(line, plan.jobs);
  if (!plan.error.empty()) plan.jobs.clear();
  return plan;
}

std::string OutputBase(const CommandLine& line, const LogJob& job) {
  if (line.outputDir.empty()) return job.path;
  fs::path base = platform::PathFromUtf8(line.outputDir);
  if (!job.Found())
    return platform::Utf8FromPath(base / platform::PathFromUtf8(job.path).filename());
  // Part by part, so that the system's own separator joins them.
  std::string_view rest = job.relative;
  for (;;) {
    const std::size_t slash = rest.find('/');
    base /= platform::PathFromUtf8(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  return platform::Utf8FromPath(base);
}

}  // namespace tesvon::batch
