#pragma once
// What both exports share: where they write, how a file is written and put
// in place, and the outcome they return. Nothing here shows anything:
// putting an outcome into words is the caller's.

#include <functional>
#include <string>
#include <string_view>

#include "log/log_store.h"
#include "platform/line_file_writer.h"

namespace tesvon::exporting {

// What an export did, and the file it concerns.
struct ExportOutcome {
  enum Result {
    Written,        // the file is in place
    NothingLoaded,  // no log (or an empty one) is loaded; nothing was touched
    WidthRefused,   // the width text is no width the page accepts; nothing was touched
    NotWritten,     // the file could not be made or written; an earlier one is unchanged
  };

  Result result = NothingLoaded;
  // The output's name as the user knows it (OutputFile::shown); empty for
  // NothingLoaded and WidthRefused.
  std::string shown;
  // For NotWritten: why, as an errno value.
  int error = 0;

  friend bool operator==(const ExportOutcome& outcome, Result result) {
    return outcome.result == result;
  }
};

// Where an export writes: the file made at `path`, and the name `shown` its
// outcome gives. Beside the log these are ReadPath and SourcePath plus the
// suffix; the batch tool may put them in a folder of the user's choice. The
// file is made through `files`: the system's, or a test's stand-in that
// fails where the test says.
struct OutputFile {
  std::string path;
  std::string shown;
  platform::FileOperations* files = &platform::SystemFileOperations();
};

// The outputs a log has: its page and its reverse text. Every kind is in
// OutputKinds, the one list that whatever must know all of a log's possible
// outputs (the folder scan's own files, the run's checks) walks.
enum class OutputKind { Page, ReverseText };
inline constexpr OutputKind OutputKinds[] = {OutputKind::Page, OutputKind::ReverseText};

// What an output's name adds to its log's: ".htm" or ".R".
std::string_view OutputSuffix(OutputKind kind);

// The name of a log's output: the log's path or file name, its own
// extension kept, and the output's suffix.
std::string OutputName(std::string_view logName, OutputKind kind);

// The output beside the loaded log: made by the path the log was read by,
// named by its absolute path.
OutputFile BesideLog(const log::LogStore& store, OutputKind kind);

// Writes one output file: creates it at `output.path`, lets `write` fill it
// and puts it in place. When the file cannot be made or written, or `write`
// runs out of memory (std::bad_alloc), what was begun is removed and an
// earlier file of that name stays as it was; the outcome is NotWritten with
// the reason.
ExportOutcome WriteOutput(const OutputFile& output,
                          const std::function<void(platform::LineFileWriter&)>& write);

}  // namespace tesvon::exporting
