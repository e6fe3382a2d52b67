/*
 * Writes one generated log and a second file of the same bytes with every line end made a space,
 * then times the load and the batch tool on each. PrintLineless sets each lineless best against
 * the lined best.
 */
#include "bench/lineless_log.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/log_generator.h"
#include "bench/timing.h"
#include "log/log_loader.h"
#include "ui/commands.h"

namespace tesvon::bench {

namespace fs = std::filesystem;

namespace {

// A log with no line end, against the same bytes with theirs.
constexpr double LinelessTarget = 2.0;

}  // namespace

LinelessResult RunLineless(const fs::path& dir, std::uint64_t target, std::uint64_t seed,
                           int repeat) {
  LinelessResult r;
  const std::string linesPath = (dir / "lines.log").string();
  const std::string linelessPath = (dir / "lineless.log").string();
  tesvon::bench::GeneratedLog generated;
  if (!tesvon::bench::GenerateLog(linesPath, target, seed, generated))
    Fail("cannot write " + linesPath + ": " + std::strerror(errno));
  if (!tesvon::bench::WithoutLineEnds(linesPath, linelessPath, r.bytes))
    Fail("cannot write " + linelessPath + ": " + std::strerror(errno));
  QuietDialogs dialogs;
  // Every repetition checks the line count: the generator's count for the lined log and exactly
  // one for the lineless log, so no time stands for a file that was read some other way.
  auto load = [&](const std::string& path, std::int64_t lines) {
    Warm(path);
    Times times;
    for (int i = 0; i < repeat; ++i) {
      auto fresh = std::make_unique<log::LogStore>();
      Settle({});
      times.Add(Seconds([&] {
        if (!ui::LoadLogFile(*fresh, path, dialogs)) Fail(dialogs.last);
      }));
      if (fresh->LineTotal != lines)
        Fail("the loader found " + std::to_string(fresh->LineTotal) + " lines in " + path +
             ", not " + std::to_string(lines));
    }
    return times;
  };
  // The log without line ends holds no document, and a LOG named on its own
  // that holds none is a failure (status 1) that writes nothing: it is read
  // and searched whole all the same, which is what is timed.
  auto batch = [&](const std::string& path, int expected) {
    // Errors go to /dev/null as well, since the lineless run is expected to fail and report it.
    const std::string command = ShellQuote(TESVON_BATCH_PROGRAM) + " --asc --text -- " +
                                ShellQuote(path) + " > /dev/null 2>&1";
    return BestOf(repeat, {path + ".htm", path + ".R"}, [&] {
      // std::system returns a wait status, which is decoded here; any exit but the expected one
      // fails the benchmark, success on the lineless file included.
      const int status = std::system(command.c_str());
      if (!WIFEXITED(status) || WEXITSTATUS(status) != expected)
        Fail("tesvon-batch ended otherwise than with status " + std::to_string(expected) + " on " +
             path);
    });
  };
  // The same lambdas serve both files, so within each pair only the file differs.
  r.linesLoad = load(linesPath, generated.lines);
  r.linelessLoad = load(linelessPath, 1);
  r.linesBatch = batch(linesPath, 0);
  r.linelessBatch = batch(linelessPath, 1);
  Settle({linesPath, linelessPath, linesPath + ".htm", linesPath + ".R", linelessPath + ".htm",
          linelessPath + ".R"});
  return r;
}

void PrintLineless(const LinelessResult& r) {
  std::printf("\n== %s log with no line end, against the same bytes with their line ends\n",
              SizeName(r.bytes).c_str());
  std::printf("  %-26s %9s %9s %9s %9s %9s %8s\n", "", "lines", "median", "no end", "median",
              "x lines", "target");
  auto row = [&](const char* name, const Times& lines, const Times& lineless) {
    // The ratio is lineless best over lined best: a lined load of 2.0 s and a lineless one of 3.0
    // s print 1.50, judged against LinelessTarget's 2.0.
    const double ratio = lineless.Best() / lines.Best();
    std::printf("  %-26s %9.3f %9.3f %9.3f %9.3f %9.2f %6s%.1f  %s\n", name, lines.Best(),
                lines.Median(), lineless.Best(), lineless.Median(), ratio, "<= ", LinelessTarget,
                Verdict(ratio, LinelessTarget));
  };
  row("load (LoadLogFile)", r.linesLoad, r.linelessLoad);
  row("tesvon-batch --asc --text", r.linesBatch, r.linelessBatch);
  std::fflush(stdout);
}

}  // namespace tesvon::bench
