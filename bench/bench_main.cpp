// tesvon_bench: how long loading and exporting a large log takes, next to
// the time the system needs just to copy the same file, and how much memory
// a load needs next to the file's size. The same log saved again as UTF-8
// and as EUC-JP is loaded and exported too, its times next to the Shift_JIS
// log's. The whole job of the batch tool,
// `tesvon-batch --asc --text LOG`, is also timed as a process, the same way
// as the copy. Last, a log with no line end at all is loaded and run through
// the batch tool next to the same bytes with their line ends. Then a
// keeper's collection: a tree of 400 logs among 800 files that are no logs,
// converted as a FOLDER against the same logs named one by one, and a tree
// of 2,000 logs converted with and without its index page. Last, an archive
// kept from run to run: a tree of 300 logs converted into it, then again
// with nothing changed (which must write nothing) and with one new log, and
// the catalogue of an archive of 100,000 logs read back.
//
//   tesvon_bench [SIZE...] [--repeat N] [--seed N] [--dir FOLDER] [--lineless SIZE]
//                [--collection] [--archive]
//   tesvon_bench --generate FILE SIZE     (only writes a log, seed 1)
//
// SIZE is a number with an optional K, M or G (powers of 1000); a bare number
// means megabytes. Without sizes it runs 50M, 200M and 1G, then the log with
// no line end at 400M, then the collection, then the archive; --lineless
// alone runs only that log, at its size, --collection alone only the
// collection and --archive alone only the archive. Each time is
// taken in N runs (--repeat, 3 by default) and shown as the best of them with
// their median beside it: the machine is shared, and the best run is the one
// least disturbed by others, so the best is what the ratios and the targets
// take; a median far above it says the best was a lucky run. Logs and
// outputs live in a temporary folder on disk that is removed at the end.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "bench/archive.h"
#include "bench/collection.h"
#include "bench/large_log.h"
#include "bench/lineless_log.h"
#include "bench/log_generator.h"
#include "bench/timing.h"

namespace fs = std::filesystem;
using namespace tesvon::bench;

namespace {

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: tesvon_bench [SIZE...] [--repeat N] [--seed N] [--dir FOLDER] "
               "[--lineless SIZE] [--collection] [--archive]\n"
               "  SIZE: number with K, M or G (powers of 1000); default 50M 200M 1G, then\n"
               "  a log with no line end of 400M (--lineless alone: only that log), then\n"
               "  the collection of many logs (--collection alone: only that), then the\n"
               "  archive kept from run to run (--archive alone: only that)\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string_view(argv[1]) == "--peak-child") return PeakChild(argv[2]);
  // Only writes a log, for profiling the core on a file that stays.
  if (argc == 4 && std::string_view(argv[1]) == "--generate") {
    tesvon::bench::GeneratedLog log;
    const auto size = ParseSize(argv[3]);
    if (!size) Usage();
    if (!tesvon::bench::GenerateLog(argv[2], *size, 1, log))
      Fail(std::string("cannot write ") + argv[2] + ": " + std::strerror(errno));
    std::printf("%llu bytes, %lld lines, %lld documents\n",
                static_cast<unsigned long long>(log.bytes), static_cast<long long>(log.lines),
                static_cast<long long>(log.documents));
    return 0;
  }

  std::vector<std::uint64_t> sizes;
  int repeat = 3;
  std::uint64_t seed = 1;
  fs::path base = fs::temp_directory_path();
  std::uint64_t lineless = 0;
  bool collection = false;
  bool archive = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--collection") {
      collection = true;
    } else if (arg == "--archive") {
      archive = true;
    } else if (arg == "--lineless" && i + 1 < argc) {
      const auto size = ParseSize(argv[++i]);
      if (!size) Usage();
      lineless = *size;
    } else if ((arg == "--repeat" || arg == "--seed" || arg == "--dir") && i + 1 < argc) {
      const char* value = argv[++i];
      if (arg == "--repeat")
        repeat = std::max(1, std::atoi(value));
      else if (arg == "--seed")
        seed = std::strtoull(value, nullptr, 10);
      else
        base = value;
    } else if (auto size = ParseSize(arg)) {
      sizes.push_back(*size);
    } else {
      Usage();
    }
  }
  if (sizes.empty() && lineless == 0 && !collection && !archive) {
    sizes = {50000000, 200000000, 1000000000};
    lineless = LinelessSize;
    collection = true;
    archive = true;
  }

  std::string pattern = (base / "tesvon-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    Fail("cannot make a folder in " + base.string() + ": " + std::strerror(errno));
  const fs::path dir = pattern;

  std::printf("tesvon_bench: seed %llu, best of %d runs (their median beside it), folder %s\n",
              static_cast<unsigned long long>(seed), repeat, dir.c_str());
  std::printf(
      "every time is also given as a multiple of `cat LOG > COPY` of the same file in the same "
      "run\n");
  std::fflush(stdout);

  std::vector<Result> results;
  for (const std::uint64_t size : sizes) {
    results.push_back(RunSize(dir, size, seed, repeat));
    PrintResult(results.back());
  }
  if (lineless > 0) PrintLineless(RunLineless(dir, lineless, seed, repeat));
  if (collection) {
    PrintTree(RunTree(dir, seed, repeat));
    PrintIndex(RunIndex(dir, seed, repeat));
  }
  if (archive) PrintArchive(RunArchive(dir, seed, repeat));
  std::error_code ignored;
  fs::remove_all(dir, ignored);

  // Growth from each size to the next larger one that is about 5 times it,
  // as the targets are stated for 200 MB to 1 GB.
  for (const Result& small : results)
    for (const Result& large : results)
      if (large.target == small.target * 5) PrintGrowth(small, large);
  return 0;
}
