#pragma once
// What every case of the benchmark measures with. The machine is shared and
// its disk is written back lazily, so a time means something only when each
// run starts alike: the file read once before (Warm), earlier outputs gone
// and dirty pages written (Settle, SettleFolder), and several runs taken.
// The best of them is what the targets judge, since it is the run least
// disturbed by other work; the median is shown beside it, since a best far
// below the median was a lucky run rather than the usual speed. The batch
// tool is timed as the separate process a user starts, never called in this
// one, so its start and its exit count as they do for the user.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/dialogs.h"

namespace tesvon::bench {

// Remembers the last message so a run can tell success from failure without
// anyone clicking.
class QuietDialogs : public ui::Dialogs {
 public:
  std::string last;

 protected:
  void DoShowMessage(std::string_view text, ui::MessageIcon, std::string_view) override {
    last = std::string(text);
  }
};

// Prints `what` and ends the benchmark with status 1: a figure from a run
// that went wrong would mislead.
[[noreturn]] void Fail(const std::string& what);

double Seconds(const std::function<void()>& work);

std::string ShellQuote(const std::string& s);

// Reads the file once so that every contender finds it in the page cache.
void Warm(const std::string& path);

// Before every timed run: earlier outputs removed (so no run pays for
// truncating a big old file) and dirty pages written back (so no run pays for
// the previous run's writes).
void Settle(const std::vector<std::string>& outputs);

// The seconds of one contender's runs, in the order they were taken.
struct Times {
  std::vector<double> runs;

  void Add(double seconds) { runs.push_back(seconds); }
  double Best() const;
  // The middle run; of an even number, the mean of the middle two.
  double Median() const;
};

// Times `work` `repeat` times, each run after Settle(outputs).
Times BestOf(int repeat, const std::vector<std::string>& outputs,
             const std::function<void()>& work);

// This process's peak resident memory so far, in KiB; -1 when the system
// does not tell.
std::int64_t HighWaterKiB();

// Runs the batch tool with `args` (standard output to /dev/null, so that
// no terminal's speed counts) and fails the benchmark unless it ends with 0.
// Returns the processor time it took, its threads' together, and sets
// `peakKiB`, when given, to its peak resident memory in KiB.
double RunBatchProgram(const std::vector<std::string>& args, std::int64_t* peakKiB = nullptr);

// Before every timed run of a collection: the outputs of the last one gone
// and the disk settled, as for the single log.
void SettleFolder(const std::filesystem::path& folder);

std::size_t FilesBelow(const std::filesystem::path& folder);

// A number with an optional K, M or G (powers of 1000); a bare number means
// megabytes.
std::optional<std::uint64_t> ParseSize(std::string_view text);

std::string SizeName(std::uint64_t bytes);

const char* Verdict(double value, double target, bool strict = false);

}  // namespace tesvon::bench
