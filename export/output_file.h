#pragma once
// What both exports share: their outcome, and how they tell the user.

#include <functional>
#include <string>
#include <string_view>

#include "platform/dialogs.h"
#include "platform/line_file_writer.h"

namespace tesvon::exporting {

enum class ExportOutcome {
  Written,        // the file is in place and reported
  NothingLoaded,  // no log (or an empty one) is loaded; nothing was touched
  Failed,         // refused or not writable; an earlier file is unchanged
};

// Shows NothingLoadedText.
ExportOutcome ReportNothingLoaded(platform::Dialogs& dialogs);

// Where an export writes: the file made at `path`, and the name `shown` in
// its message. Beside the log these are ReadPath and SourcePath plus the
// suffix; the batch tool may put them in a folder of the user's choice.
struct OutputFile {
  std::string path;
  std::string shown;
};

// Writes one output file and reports it in one message: creates the file at
// `path` (as the log was given, plus the suffix), lets `write` fill it, puts
// it in place and shows WrittenText(shown). When the file cannot be
// made or written, or `write` runs out of memory (std::bad_alloc), what was
// begun is removed, an earlier file of that name stays as it was, and the
// message (NotWrittenText) names `shown` and the reason. `shown` is the path the user knows
// the output by: the log's absolute path plus the suffix.
ExportOutcome WriteOutput(const std::string& path, const std::string& shown,
                          platform::Dialogs& dialogs,
                          const std::function<void(platform::LineFileWriter&)>& write);

}  // namespace tesvon::exporting
