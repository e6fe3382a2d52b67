#pragma once
// What a run tries: every LOG named on the command line, and every log found
// below a FOLDER named there. Folders are walked before anything is loaded
// or written, so that the checks on outputs see the whole run and a usage
// error makes nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"

namespace tesvon::batch {

// One file the run tries as a log, or a folder below a FOLDER that could not
// be read (`error` set), which is a failure of the run.
struct LogJob {
  // The file as it is opened and named in messages: the LOG as given, or
  // the FOLDER as given joined with the file's path below it.
  std::string path;
  // The FOLDER it was found below, as given; empty for a LOG named on its
  // own.
  std::string folder;
  // Its path below that FOLDER with "/" between the parts on every system;
  // empty for a LOG named on its own.
  std::string relative;
  // Its size when it was scanned (0 when it could not be told).
  std::uintmax_t size = 0;
  // An errno value for a folder that could not be read.
  int error = 0;

  bool Found() const { return !folder.empty(); }
};

// The bytes of a file's start that tell a binary file, as git and grep
// judge: a NUL among them.
inline constexpr std::size_t BinaryProbeBytes = 8000;

// True when `start`, the first bytes of a file, holds a NUL.
bool LooksBinary(std::string_view start);

// Whether `name`, a file's name in a folder, is one of the tool's own
// outputs: another file of that folder's `names` plus ".htm" or ".R".
bool IsOutputOf(std::string_view name, const std::vector<std::string>& sortedNames);

// The jobs of `args` in their order: a file (or anything that is no folder,
// which fails when it is loaded) as it is; a folder replaced by the files
// below it at any depth, in the byte order of their paths below it. Below a
// folder are skipped: names starting with ".", the tool's outputs beside
// another file, binary files, anything that is no regular file, links to
// folders and `skipFolder` (the output folder, so that a run never takes its
// own outputs of an earlier run for logs).
std::vector<LogJob> ScanLogs(const std::vector<std::string>& args,
                             const std::optional<platform::FileIdentity>& skipFolder);

}  // namespace tesvon::batch
