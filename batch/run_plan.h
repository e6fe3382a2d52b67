#pragma once
// What a run will do, known before anything is read or written: every file
// it tries and every file it writes. Each output's path is worked out here,
// once, from the command line and the folder scans; the checks, the folders
// made for the outputs, the exports, the failure messages and the index all
// read it from the plan.

#include <optional>
#include <string>
#include <vector>

#include "batch/archive.h"
#include "batch/command_line.h"
#include "batch/log_scan.h"
#include "export/output_file.h"

namespace tesvon::batch {

// One output of a log: the export that writes it and the file.
struct PlannedOutput {
  Export which;
  // `path` the file is made by; `shown` the absolute name the user knows it
  // by, in messages.
  exporting::OutputFile file;
};

// One file the run tries, with its outputs in the order of the exports.
struct PlannedLog {
  LogJob job;
  // The outputs' path without their suffix: the log's path as tried, or
  // under -o DIR its path below its FOLDER (its file name for a LOG named on
  // its own) below DIR.
  std::string base;
  std::vector<PlannedOutput> outputs;
  // Its place in the archive, when the run keeps one.
  ArchiveKey key;
};

struct RunPlan {
  std::vector<PlannedLog> logs;
  // The index the run writes, with --index.
  std::optional<exporting::OutputFile> index;
  // The archive the run keeps, with -o or --index.
  std::optional<ArchiveRun> archive;
  // The usage error that stops the run before anything is read; then `logs`
  // is empty.
  std::string error;
  // What else stops it before anything is written (the archive held by
  // another run): said without the usage, exit status 2.
  std::string stop;
};

// Takes the archive's lock and reads its catalogue, scans the FOLDERs
// (passing over the tool's own files, the index of an earlier run among
// them, and folders that are archives of their own), places each log in
// the archive and makes the checks that need the file system:
// -o must name a folder or a path one can be made at, one file is never
// tried twice, and the outputs of two logs must not fall on one file, nor
// an output or the index on a log or another output.
RunPlan MakePlan(const CommandLine& line);

}  // namespace tesvon::batch
