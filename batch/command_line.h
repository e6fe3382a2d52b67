#pragma once
// The batch tool's command line:
//   tesvon-batch [--asc | --desc] [--text] [--width TEXT] [-o DIR] [-j N] [--index FILE]
//                LOG|FOLDER...
//
// Rules beyond the synopsis:
// - Options and LOGs may be mixed; every export applies to every LOG, and
//   the exports run in the order each was first given. A repeated export
//   counts once; --asc with --desc is refused, as both write LOG.htm.
// - Values: "--width TEXT" or "--width=TEXT", "-o DIR", "-oDIR",
//   "--output-dir DIR" or "--output-dir=DIR", "-j N", "-jN", "--jobs N" or
//   "--jobs=N". The value after a separate option is taken as it is, even
//   when it starts with "-". Given twice, the last one applies.
// - "--" ends the options: every later argument is a LOG. A lone "-" is a
//   LOG (a file of that name), not standard input. An empty argument is a
//   usage error.
// - --help and --version end the reading of the command line where they
//   stand: whatever follows them is not looked at.
// - Everything that can be judged without the file system is judged here,
//   so that a usage error is found before any file is read or written: the
//   width is held to what the page accepts, the job count to a whole number
//   from 1 up.

#include <string>
#include <string_view>
#include <vector>

#include "batch/log_scan.h"
#include "export/output_file.h"

namespace tesvon::batch {

enum class Export { Ascending, Descending, ReverseText };

enum class Action { Convert, ShowHelp, ShowVersion, UsageError };

struct CommandLine {
  Action action = Action::Convert;
  std::string widthText = "50";
  std::vector<Export> exports;
  // Empty: every output goes beside its log.
  std::string outputDir;
  int jobs = 1;
  // Empty: no index of the run is written.
  std::string indexFile;
  std::vector<std::string> logs;
  // For UsageError: one line that names what is wrong.
  std::string error;
};

// The output an export writes.
exporting::OutputKind KindOf(Export which);

CommandLine ParseCommandLine(const std::vector<std::string_view>& args);

// What a run will do, known before anything is read or written: the files
// it tries (the FOLDERs among the LOGs scanned), or the usage error that
// stops it.
struct Plan {
  std::vector<LogJob> jobs;
  std::string error;
};

// Scans the FOLDERs and makes the checks that need the file system: -o must
// name a folder or nothing yet, one file is never tried twice, and the
// outputs of two logs must not fall on one file, nor an output on a log.
Plan MakePlan(const CommandLine& line);

// Where the outputs of `job` go: the log's path as tried, or under -o DIR
// the log's path below its FOLDER (its file name for a LOG named on its
// own); the export adds ".htm" or ".R".
std::string OutputBase(const CommandLine& line, const LogJob& job);

}  // namespace tesvon::batch
