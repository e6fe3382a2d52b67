/*
 * Each timed run goes through BestOf, which clears the given outputs and flushes the disk with
 * Settle before timing `work` with Seconds, and gathers the seconds into Times for Best and Median
 * to judge. RunBatchProgram instead times a child process by its processor time from wait4, not by
 * the wall clock. ParseSize and SizeName turn sizes between text and bytes, and Verdict compares a
 * figure with its target.
 */
#include "bench/timing.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace tesvon::bench {

namespace fs = std::filesystem;

void Fail(const std::string& what) {
  std::fprintf(stderr, "tesvon_bench: %s\n", what.c_str());
  std::exit(1);
}

double Seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Wraps in single quotes and writes each quote inside as close, escaped quote, reopen: it's
// becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

void Warm(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot read " + path);
  // A 1 MiB buffer; reading stops at end of file (0) or on an error (-1).
  std::vector<char> block(std::size_t{1} << 20);
  while (::read(fd, block.data(), block.size()) > 0) {
  }
  ::close(fd);
}

void Settle(const std::vector<std::string>& outputs) {
  for (const auto& p : outputs) ::unlink(p.c_str());
  ::sync();
}

double Times::Best() const {
  if (runs.empty()) Fail("a time was asked of no run");
  return *std::min_element(runs.begin(), runs.end());
}

double Times::Median() const {
  if (runs.empty()) Fail("a time was asked of no run");
  std::vector<double> sorted = runs;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t middle = sorted.size() / 2;
  // Of runs 3, 1, 2, 4: sorted 1, 2, 3, 4, middle 2, so the result is (2 + 3) / 2 = 2.5.
  return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

Times BestOf(int repeat, const std::vector<std::string>& outputs,
             const std::function<void()>& work) {
  Times times;
  for (int i = 0; i < repeat; ++i) {
    Settle(outputs);
    times.Add(Seconds(work));
  }
  return times;
}

std::int64_t HighWaterKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // rfind at 0 tests for the prefix; atoll skips the blanks after "VmHWM:" and stops at the
    // unit.
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
  }
  return -1;
}

double RunBatchProgram(const std::vector<std::string>& args, std::int64_t* peakKiB) {
  std::vector<char*> argv;
  // A static array, so argv[0] can be a non-const char*; the other entries point into `args`,
  // which outlives the exec.
  static char name[] = "tesvon-batch";
  argv.push_back(name);
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    // In the child, a failed execv ends it with 127 through _exit, so it never returns into the
    // benchmark; the parent then sees the non-zero status and fails.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execv(TESVON_BATCH_PROGRAM, argv.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail("tesvon-batch failed: " + args.front() + " ... " + args.back());
  if (peakKiB != nullptr) *peakKiB = usage.ru_maxrss;
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  // User plus system time, which sums every thread of the child.
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void SettleFolder(const fs::path& folder) {
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  ::sync();
}

std::size_t FilesBelow(const fs::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) ++count;
  return count;
}

std::optional<std::uint64_t> ParseSize(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // A bare number means megabytes: "2" gives 2000000, while "1.5G" drops its suffix and gives 1.5
  // * 1e9 = 1500000000.
  double scale = 1e6;
  const char last = text.back();
  if (last == 'K' || last == 'k') scale = 1e3;
  if (last == 'M' || last == 'm') scale = 1e6;
  if (last == 'G' || last == 'g') scale = 1e9;
  if (!std::isdigit(static_cast<unsigned char>(last))) text.remove_suffix(1);
  char* end = nullptr;
  const std::string number(text);
  const double value = std::strtod(number.c_str(), &end);
  // Refuses text with no number, anything left after it, and a value that is not above 0 (NaN
  // included).
  if (end == number.c_str() || *end != '\0' || !(value > 0)) return std::nullopt;
  return static_cast<std::uint64_t>(value * scale);
}

std::string SizeName(std::uint64_t bytes) {
  char text[32];
  // Only whole gigabytes print as GB; 1500000000 prints as "1500 MB".
  if (bytes >= 1000000000 && bytes % 1000000000 == 0)
    std::snprintf(text, sizeof text, "%llu GB",
                  static_cast<unsigned long long>(bytes / 1000000000));
  else
    std::snprintf(text, sizeof text, "%g MB", static_cast<double>(bytes) / 1e6);
  return text;
}

const char* Verdict(double value, double target, bool strict) {
  // With `strict`, equal to the target misses.
  return (strict ? value < target : value <= target) ? "ok" : "MISSED";
}

}  // namespace tesvon::bench
