#pragma once
// The batch tool's command line:
//   tesvon-batch [--asc | --desc] [--text] [--width TEXT] [-o DIR] [-j N] [--index FILE]
//                [--force] [--prune] [-n] LOG|FOLDER...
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
  // With -o or --index the run keeps an archive (archive.h): --force
  // converts every log as if the archive had none, --prune removes the
  // outputs of logs that are gone, -n (--dry-run) says what a run would do
  // and writes nothing. --prune needs -o or --index.
  bool force = false;
  bool prune = false;
  bool dryRun = false;
  // For UsageError: one line that names what is wrong.
  std::string error;
};

// The output an export writes.
exporting::OutputKind KindOf(Export which);

CommandLine ParseCommandLine(const std::vector<std::string_view>& args);

}  // namespace tesvon::batch
