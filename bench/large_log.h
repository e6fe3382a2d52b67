#pragma once
// One large log, as a forum saves it over years: whether loading and the
// exports keep pace with the disk. Each time is set against `cat` of the same
// file in the same run, so that the targets hold on a slow machine as on a
// fast one, and the memory a load needs against the file's size, since a log
// that does not fit is the failure a user meets first. Growth from one size
// to one five times larger shows work that is not linear before the seconds
// alone would. The same log saved again as UTF-8 and as EUC-JP must cost
// about what the Shift_JIS log costs: converting it first is no excuse for a
// slow load.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/log_generator.h"
#include "bench/timing.h"

namespace tesvon::bench {

struct Peaks {
  double startBytes = 0, loadBytes = 0, allBytes = 0, batchBytes = 0;
  // Page faults of that run: on some virtual machines each one costs as much
  // as filling a huge page, so a rise here shows before the seconds do.
  long batchFaults = 0;
};

// The same log saved again in another encoding.
struct SavedAgain {
  const char* name = "";
  std::uint64_t bytes = 0;
  Times load, htmlAsc, reverse;
};

struct Result {
  std::uint64_t target = 0;
  tesvon::bench::GeneratedLog log;
  double generate = 0;
  Times copy, load, htmlAsc, htmlDesc, reverse, batch;
  Peaks peaks;
  std::vector<SavedAgain> others;
};

// The child's side of the memory measurement: a fresh process (exec'd, so
// nothing of the parent counts) loads the log, then writes both exports, and
// prints its high-water mark before, after the load and at the end.
int PeakChild(const std::string& path);

// Generates a log of about `target` bytes in `dir`, times the copy, the
// load, the exports and the batch tool, measures the peaks, then does the
// same for the log saved again; removes what it wrote.
Result RunSize(const std::filesystem::path& dir, std::uint64_t target, std::uint64_t seed,
               int repeat);

void PrintResult(const Result& r);

// How each time grew from the `small` log to the `large` one.
void PrintGrowth(const Result& small, const Result& large);

}  // namespace tesvon::bench
