/*
 * Measures one generated Shift_JIS log end to end. RunSize writes the log and times a shell `cat`
 * copy as the yardstick. It then times the load, both HTML orders, the reverse text and the batch
 * tool, and repeats the load and exports for a UTF-8 and an EUC-JP copy. Memory comes from other
 * processes: MeasurePeaks re-executes this program to run PeakChild and reads its three readings
 * from a pipe, and MeasureBatch reads the batch tool's rusage. PrintResult divides best times by
 * the copy's and peaks by the log's size; PrintGrowth divides a larger run's figures by a smaller
 * one's.
 */
#include "bench/large_log.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "bench/timing.h"
#include "export/html_page.h"
#include "export/reverse_text.h"
#include "log/log_loader.h"
#include "ui/commands.h"

namespace tesvon::bench {

namespace fs = std::filesystem;

namespace {

// Time targets bound a best time over the copy's best time, as PrintResult computes it;
// MemoryTarget bounds peak bytes over log bytes, and GrowthTarget bounds a best time in the large
// run over the same one in the small.
constexpr double LoadTarget = 3.0;
constexpr double HtmlTarget = 4.0;
constexpr double ReverseTarget = 3.0;
constexpr double MemoryTarget = 1.5;
constexpr double GrowthTarget = 5.5;
constexpr double BatchTarget = 5.0;
// A copy of the log saved in UTF-8 or EUC-JP, against the Shift_JIS log.
constexpr double OtherEncodingTarget = 1.5;

// The batch tool's own peak memory and page faults over a whole
// `--asc --text` run.
void MeasureBatch(const std::string& logPath, Peaks& peaks) {
  // The tool is exec'd straight from the fork, not through a shell, so the process wait4 reports
  // on is the tool itself; 127 is the child's exit status if execl fails, which the status check
  // below turns into Fail.
  const pid_t pid = ::fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::execl(TESVON_BATCH_PROGRAM, "tesvon-batch", "--asc", "--text", "--", logPath.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  // A run that fails or dies by a signal fails the benchmark instead of reporting a partial peak;
  // ru_maxrss is in KiB on Linux, hence the 1024, and the fault count adds minor and major faults.
  if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    Fail("tesvon-batch failed on " + logPath);
  peaks.batchBytes = usage.ru_maxrss * 1024.0;
  peaks.batchFaults = usage.ru_minflt + usage.ru_majflt;
}

// The child is this same program, run through /proc/self/exe with --peak-child and the path; its
// standard output is the pipe's write end, so PeakChild's one line arrives here.
Peaks MeasurePeaks(const std::string& path) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) Fail("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    ::execl("/proc/self/exe", "tesvon_bench", "--peak-child", path.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  // The pipe is read to its end before waiting, so the child cannot block on a full pipe while the
  // parent waits for it to exit.
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Exactly three integers in KiB are required, in the order start, after load, after all exports;
  // they are returned as bytes.
  long long start = 0, loaded = 0, all = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(out.c_str(), "%lld %lld %lld", &start, &loaded, &all) != 3)
    Fail("memory measurement child failed");
  return {start * 1024.0, loaded * 1024.0, all * 1024.0};
}

}  // namespace

// A high-water mark does not fall, so the readings are cumulative: the second covers everything up
// to the end of the load, and the third adds both HTML orders and the reverse text. Only a failed
// load stops the child; export outcomes are not checked here.
int PeakChild(const std::string& path) {
  QuietDialogs dialogs;
  const std::int64_t start = HighWaterKiB();
  log::LogStore store;
  if (!ui::LoadLogFile(store, path, dialogs)) Fail(dialogs.last);
  const std::int64_t loaded = HighWaterKiB();
  ui::ExportHtml(store, exporting::HtmlOrder::Ascending, "50", dialogs);
  ui::ExportHtml(store, exporting::HtmlOrder::Descending, "50", dialogs);
  ui::ExportReverseText(store, dialogs);
  const std::int64_t all = HighWaterKiB();
  std::printf("%lld %lld %lld\n", static_cast<long long>(start), static_cast<long long>(loaded),
              static_cast<long long>(all));
  return 0;
}

Result RunSize(const fs::path& dir, std::uint64_t target, std::uint64_t seed, int repeat) {
  Result r;
  r.target = target;
  const std::string logPath = (dir / "forum.log").string();
  const std::string copyPath = (dir / "forum.copy").string();
  const std::string htmPath = logPath + ".htm";
  const std::string revPath = logPath + ".R";

  r.generate = Seconds([&] {
    if (!tesvon::bench::GenerateLog(logPath, target, seed, r.log))
      Fail("cannot write " + logPath + ": " + std::strerror(errno));
  });
  Warm(logPath);

  // The copy runs through the shell, as the batch run below does, so both pay for a process start;
  // the copy's file is removed once it is timed.
  const std::string cat = "cat " + ShellQuote(logPath) + " > " + ShellQuote(copyPath);
  r.copy = BestOf(repeat, {copyPath}, [&] {
    if (std::system(cat.c_str()) != 0) Fail("cat failed");
  });
  ::unlink(copyPath.c_str());

  QuietDialogs dialogs;
  // Freeing the previous run's log is no part of loading one: it happens
  // before the clock starts, so its memory is free again for this run, as it
  // is when the window loads one log after another.
  for (int i = 0; i < repeat; ++i) {
    auto fresh = std::make_unique<log::LogStore>();
    Settle({});
    r.load.Add(Seconds([&] {
      if (!ui::LoadLogFile(*fresh, logPath, dialogs)) Fail(dialogs.last);
    }));
  }

  // One more untimed load keeps a store for the exports and checks it against the generator's
  // counts, so no export is timed on a log that was read differently.
  log::LogStore store;
  if (!ui::LoadLogFile(store, logPath, dialogs)) Fail(dialogs.last);
  if (store.DocCount != r.log.documents || store.LineTotal != r.log.lines)
    Fail("the loader disagrees with the generator: " + std::to_string(store.DocCount) +
         " documents in " + std::to_string(store.LineTotal) + " lines, generated " +
         std::to_string(r.log.documents) + " in " + std::to_string(r.log.lines));

  auto html = [&](exporting::HtmlOrder order) {
    return BestOf(repeat, {htmPath}, [&] {
      if (ui::ExportHtml(store, order, "50", dialogs) != exporting::ExportOutcome::Written)
        Fail(dialogs.last);
    });
  };
  r.htmlAsc = html(exporting::HtmlOrder::Ascending);
  r.htmlDesc = html(exporting::HtmlOrder::Descending);
  r.reverse = BestOf(repeat, {revPath}, [&] {
    if (ui::ExportReverseText(store, dialogs) != exporting::ExportOutcome::Written)
      Fail(dialogs.last);
  });
  // Assigning an empty store releases the loaded log here, before the batch tool and the memory
  // children run.
  store = log::LogStore();

  // The whole job as a user runs it, started through the shell as the copy.
  const std::string batch =
      ShellQuote(TESVON_BATCH_PROGRAM) + " --asc --text -- " + ShellQuote(logPath) + " > /dev/null";
  r.batch = BestOf(repeat, {htmPath, revPath}, [&] {
    if (std::system(batch.c_str()) != 0) Fail("tesvon-batch failed");
  });

  Settle({htmPath, revPath});
  r.peaks = MeasurePeaks(logPath);
  Settle({htmPath, revPath});
  // MeasureBatch fills in fields of the Peaks that MeasurePeaks returned, so it has to come after
  // that assignment.
  MeasureBatch(logPath, r.peaks);
  Settle({htmPath, revPath});

  // The same log saved again as UTF-8 and as EUC-JP: loaded, its page and
  // its reverse text written, as the Shift_JIS log was.
  for (const auto encoding : {text::Encoding::Utf8, text::Encoding::EucJp}) {
    SavedAgain other;
    // Any encoding but UTF-8 is labelled EUC-JP here, just as SaveAs writes EUC-JP-MS for it.
    other.name = encoding == text::Encoding::Utf8 ? "UTF-8" : "EUC-JP";
    const std::string otherPath = (dir / ("forum-" + std::string(other.name) + ".log")).string();
    if (!tesvon::bench::SaveAs(logPath, otherPath, encoding, other.bytes))
      Fail("cannot write " + otherPath + ": " + std::strerror(errno));
    Warm(otherPath);
    for (int i = 0; i < repeat; ++i) {
      auto fresh = std::make_unique<log::LogStore>();
      Settle({});
      other.load.Add(Seconds([&] {
        if (!ui::LoadLogFile(*fresh, otherPath, dialogs)) Fail(dialogs.last);
      }));
    }
    log::LogStore saved;
    if (!ui::LoadLogFile(saved, otherPath, dialogs)) Fail(dialogs.last);
    // The copy must load as the encoding it was saved in, with the Shift_JIS log's documents and
    // lines, or its times could not be set against that log's.
    if (saved.LogEncoding != encoding || saved.DocCount != r.log.documents ||
        saved.LineTotal != r.log.lines)
      Fail(std::string("the loader read the ") + other.name +
           " copy otherwise: " + std::to_string(saved.DocCount) + " documents in " +
           std::to_string(saved.LineTotal) + " lines");
    const std::string otherHtm = otherPath + ".htm";
    const std::string otherRev = otherPath + ".R";
    // Only the ascending page and the reverse text are timed for the copies.
    other.htmlAsc = BestOf(repeat, {otherHtm}, [&] {
      if (ui::ExportHtml(saved, exporting::HtmlOrder::Ascending, "50", dialogs) !=
          exporting::ExportOutcome::Written)
        Fail(dialogs.last);
    });
    other.reverse = BestOf(repeat, {otherRev}, [&] {
      if (ui::ExportReverseText(saved, dialogs) != exporting::ExportOutcome::Written)
        Fail(dialogs.last);
    });
    saved = log::LogStore();
    Settle({otherHtm, otherRev, otherPath});
    r.others.push_back(other);
  }
  Settle({logPath});
  return r;
}

// Each time row divides its best by the copy's best: a load of 0.90 s against a copy of 0.30 s
// prints 3.00, which is judged against LoadTarget's 3.0. Medians are shown but not judged.
void PrintResult(const Result& r) {
  const double size = static_cast<double>(r.log.bytes);
  std::printf("\n== %s log: %llu bytes, %lld lines, %lld documents (generated in %.1f s)\n",
              SizeName(r.target).c_str(), static_cast<unsigned long long>(r.log.bytes),
              static_cast<long long>(r.log.lines), static_cast<long long>(r.log.documents),
              r.generate);
  const double copy = r.copy.Best();
  std::printf("  %-26s %9s %9s %9s %8s\n", "", "seconds", "median", "x copy", "target");
  std::printf("  %-26s %9.3f %9.3f %9.2f\n", "cat LOG > COPY", copy, r.copy.Median(), 1.0);
  auto row = [&](const char* name, const Times& t, double target) {
    std::printf("  %-26s %9.3f %9.3f %9.2f %6s%.1f  %s\n", name, t.Best(), t.Median(),
                t.Best() / copy, "<= ", target, Verdict(t.Best() / copy, target));
  };
  row("load (LoadLogFile)", r.load, LoadTarget);
  row("HTML page, ascending", r.htmlAsc, HtmlTarget);
  row("HTML page, descending", r.htmlDesc, HtmlTarget);
  row("reverse text", r.reverse, ReverseTarget);
  row("tesvon-batch --asc --text", r.batch, BatchTarget);
  std::printf("  %-26s %9s %9s %8s\n", "", "MB", "x file", "target");
  // Memory rows divide by the log's bytes: a 300 MB peak for a 200 MB log prints 1.50. The reading
  // at start gets no verdict.
  auto memory = [&](const char* name, double bytes, bool judged) {
    std::printf("  %-26s %9.1f %9.2f", name, bytes / 1e6, bytes / size);
    if (judged)
      std::printf(" %6s%.1f  %s", "< ", MemoryTarget, Verdict(bytes / size, MemoryTarget, true));
    std::printf("\n");
  };
  memory("peak RSS at start", r.peaks.startBytes, false);
  memory("peak RSS, load", r.peaks.loadBytes, true);
  memory("peak RSS, load+exports", r.peaks.allBytes, true);
  memory("peak RSS, tesvon-batch", r.peaks.batchBytes, true);
  std::printf("  %-26s %9ld\n", "page faults, tesvon-batch", r.peaks.batchFaults);
  for (const SavedAgain& other : r.others) {
    std::printf("  saved again as %-11s %9s %9s %9s %8s   (%llu bytes, %.2fx)\n", other.name,
                "seconds", "median", "x SJIS", "target",
                static_cast<unsigned long long>(other.bytes),
                static_cast<double>(other.bytes) / size);
    // Copies are set against the Shift_JIS run's same step, not against the copy: a UTF-8 load of
    // 1.2 s against 1.0 s prints 1.20.
    auto vs = [&](const char* name, const Times& t, const Times& sjis) {
      const double ratio = t.Best() / sjis.Best();
      std::printf("  %-26s %9.3f %9.3f %9.2f %6s%.1f  %s\n", name, t.Best(), t.Median(), ratio,
                  "<= ", OtherEncodingTarget, Verdict(ratio, OtherEncodingTarget));
    };
    vs("load (LoadLogFile)", other.load, r.load);
    vs("HTML page, ascending", other.htmlAsc, r.htmlAsc);
    vs("reverse text", other.reverse, r.reverse);
  }
  std::fflush(stdout);
}

// Each row is large over small. For logs of 200 MB and 1 GB, a load that grows from 1.0 s to 5.0 s
// prints 5.00, within 5.5, while work that grows faster than the log goes past it. The copy row
// and the peak row carry no verdict.
void PrintGrowth(const Result& small, const Result& large) {
  std::printf("\n== growth %s / %s (sizes %.2fx; target <= %.1fx)\n",
              SizeName(large.target).c_str(), SizeName(small.target).c_str(),
              static_cast<double>(large.log.bytes) / small.log.bytes, GrowthTarget);
  // The growth of the best times is judged; that of the medians is beside it.
  std::printf("  %-26s %9s %9s\n", "", "best", "median");
  auto row = [&](const char* name, const Times& a, const Times& b, bool judged) {
    const double best = b.Best() / a.Best();
    std::printf("  %-26s %9.2f %9.2f", name, best, b.Median() / a.Median());
    if (judged) std::printf("  %s", Verdict(best, GrowthTarget));
    std::printf("\n");
  };
  row("cat LOG > COPY", small.copy, large.copy, false);
  row("load (LoadLogFile)", small.load, large.load, true);
  row("HTML page, ascending", small.htmlAsc, large.htmlAsc, true);
  row("HTML page, descending", small.htmlDesc, large.htmlDesc, true);
  row("reverse text", small.reverse, large.reverse, true);
  row("tesvon-batch --asc --text", small.batch, large.batch, true);
  std::printf("  %-26s %9.2f\n", "peak RSS, load", large.peaks.loadBytes / small.peaks.loadBytes);
}

}  // namespace tesvon::bench
