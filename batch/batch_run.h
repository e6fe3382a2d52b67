#pragma once
// One run of the batch tool over its LOGs, through the same core calls as
// the window's commands.

#include <string>

#include "batch/command_line.h"
#include "batch/console.h"
#include "batch/log_messages.h"

namespace tesvon::batch {

// Loads one LOG and runs the exports, each export on a thread of its own
// (they only read the store). Returns the log's messages in the order a run
// one step after another gives them: the load summary after the log's path
// as given, then one message per export in the order of the exports. A log
// that cannot be read, or is empty, has its exports skipped.
LogMessages ConvertLog(const CommandLine& line, const std::string& log);

// Converts every LOG, up to line.jobs at the same time, and prints each
// log's messages together, in the order the LOGs were given, whatever the
// order they finish in. Logs in flight together hold at most the size of
// the run's largest log or InFlightBudget bytes of log, whichever is more,
// so that -j never multiplies the memory a large log needs.
// Returns the exit status: 0 when every step succeeded, 1 when any failed.
// REQUIRES: line.action == Action::Convert.
int RunBatch(const CommandLine& line, Console& console);

inline constexpr unsigned long long InFlightBudget = 256ull << 20;

}  // namespace tesvon::batch
