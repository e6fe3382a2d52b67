#pragma once
// One run of the batch tool over its LOGs, through the same core calls as
// the window's commands.

#include <cstdint>
#include <string>
#include <vector>

#include "batch/command_line.h"
#include "batch/console.h"
#include "batch/log_messages.h"
#include "batch/run_plan.h"
#include "export/collection_index.h"
#include "platform/file_operations.h"

namespace tesvon::batch {

// Loads one log and runs the exports, each export on a thread of its own
// (they only read the store). Returns the log's messages in the order a run
// one step after another gives them: the load summary after the log's path,
// then one message per export in the order of the exports. A log that
// cannot be read, is empty or holds no document has its exports skipped and
// its outputs left as they are: a failure for a LOG named on its own, a
// file skipped (not a log) for one found below a FOLDER.
// With `entry`, a log converted is also described there for the index.
// The outputs are made through `files`.
LogMessages ConvertLog(const CommandLine& line, const PlannedLog& log,
                       exporting::IndexEntry* entry = nullptr,
                       platform::FileOperations& files = platform::SystemFileOperations());

// Converts every job, up to line.jobs at the same time, and prints each
// log's messages together, in the jobs' order, whatever the order they
// finish in; when more than one file was tried, a count of the logs
// converted, the files skipped and the failures ends standard output. With
// --index, the index of the logs converted is written last. Logs
// in flight together hold at most the size of the run's largest log or
// InFlightBudget bytes of log, whichever is more, so that -j never
// multiplies the memory a large log needs.
// Every output and the index are made through `files`: the system's, or in
// a test a stand-in that fails where the test says.
// Returns the exit status: 0 when every step succeeded, 1 when any failed.
// REQUIRES: line.action == Action::Convert.
int RunBatch(const CommandLine& line, const RunPlan& plan, Console& console,
             platform::FileOperations& files = platform::SystemFileOperations());

// How the tried files of a run ended.
struct RunCount {
  std::int64_t converted = 0;
  std::int64_t upToDate = 0;
  std::int64_t skipped = 0;
  std::int64_t failed = 0;
};

// What a run says of its logs, one log at a time in the logs' order: each
// log's messages printed together, and the count kept.
class RunReport {
 public:
  explicit RunReport(Console& console);
  // Prints the log's messages and counts it; true when it was converted.
  bool Add(const LogMessages& messages);
  const RunCount& Count() const { return count_; }

 private:
  Console& console_;
  RunCount count_;
};

// The line that ends a run of more than one file.
std::string CountText(const RunCount& count);

inline constexpr unsigned long long InFlightBudget = 256ull << 20;

}  // namespace tesvon::batch
