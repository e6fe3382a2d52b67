#include "bench/collection.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/log_generator.h"
#include "bench/timing.h"
#include "export/collection_index.h"
#include "log/log_loader.h"

namespace tesvon::bench {

namespace fs = std::filesystem;

namespace {

// A FOLDER of logs among pictures and memos, against the same logs named.
constexpr double TreeTarget = 1.3;
// The index page's part of a run of 2,000 logs.
constexpr double IndexShareTarget = 0.05;

// The logs of a collection differ in size as a forum's months do: 20 kB to
// 200 kB, about 110 kB on average, each made from its own seed.
std::uint64_t CollectionLogSize(std::uint64_t k) { return 20000 + (k * 7919 % 181) * 1000; }

// The logs of a tree: `folders` folders named by month, `perFolder` logs in
// each named for their room; the paths of the logs in the order a folder
// scan takes them.
std::vector<std::string> MakeLogTree(const fs::path& top, int folders, int perFolder,
                                     std::uint64_t seed, std::uint64_t& bytes) {
  std::vector<std::string> logs;
  bytes = 0;
  for (int f = 0; f < folders; ++f) {
    char month[16];
    std::snprintf(month, sizeof month, "%04d-%02d", 1996 + f / 12, 1 + f % 12);
    const fs::path folder = top / month;
    fs::create_directories(folder);
    for (int n = 0; n < perFolder; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "room-%02d-%02d.log", f, n);
      const std::string path = (folder / name).string();
      const std::uint64_t k =
          static_cast<std::uint64_t>(f) * static_cast<std::uint64_t>(perFolder) +
          static_cast<std::uint64_t>(n);
      tesvon::bench::GeneratedLog log;
      if (!tesvon::bench::GenerateLog(path, CollectionLogSize(k), seed * 100003 + k, log))
        Fail("cannot write " + path + ": " + std::strerror(errno));
      bytes += log.bytes;
      logs.push_back(path);
    }
  }
  return logs;
}

}  // namespace

TreeResult RunTree(const fs::path& dir, std::uint64_t seed, int repeat) {
  TreeResult r;
  const fs::path top = dir / "tree";
  const std::vector<std::string> logs = MakeLogTree(top, 20, 20, seed, r.logBytes);
  r.logs = logs.size();
  for (std::size_t k = 0; k < logs.size(); ++k) {
    const fs::path folder = fs::path(logs[k]).parent_path();
    const std::string picture = (folder / ("photo-" + std::to_string(k) + ".png")).string();
    const std::string memo = (folder / ("memo-" + std::to_string(k) + ".txt")).string();
    if (!tesvon::bench::GeneratePicture(picture, 20000, seed + k))
      Fail("cannot write " + picture + ": " + std::strerror(errno));
    if (!tesvon::bench::GenerateMemo(memo, 1000 + k % 7 * 500, seed + k))
      Fail("cannot write " + memo + ": " + std::strerror(errno));
    r.others += 2;
  }
  for (const std::string& log : logs) Warm(log);

  const fs::path treeOut = dir / "tree-out";
  const fs::path namedOut = dir / "named-out";
  const std::vector<std::string> treeArgs = {
      "-j", "2", "--asc", "--text", "-o", treeOut.string(), "--", top.string()};
  std::vector<std::string> namedArgs = {"-j", "2", "--asc", "--text", "-o", namedOut.string(),
                                        "--"};
  namedArgs.insert(namedArgs.end(), logs.begin(), logs.end());
  // Taken in turns, each first every other time, so that a slow spell of
  // the shared machine falls on both and neither always follows the same
  // work.
  const auto timed = [&](bool tree) {
    SettleFolder(tree ? treeOut : namedOut);
    const double seconds = Seconds([&] { RunBatchProgram(tree ? treeArgs : namedArgs); });
    (tree ? r.tree : r.named).Add(seconds);
  };
  for (int i = 0; i < repeat; ++i) {
    timed(i % 2 == 0);
    timed(i % 2 == 1);
  }
  if (FilesBelow(treeOut) != 2 * r.logs || FilesBelow(namedOut) != 2 * r.logs)
    Fail("the tree run wrote " + std::to_string(FilesBelow(treeOut)) + " files, the named run " +
         std::to_string(FilesBelow(namedOut)) + ", not " + std::to_string(2 * r.logs) + " each");
  SettleFolder(treeOut);
  SettleFolder(namedOut);
  SettleFolder(top);
  return r;
}

void PrintTree(const TreeResult& r) {
  std::printf(
      "\n== a FOLDER of %zu logs (%.1f MB) in 20 folders among %zu pictures and memos, "
      "against the logs named\n",
      r.logs, r.logBytes / 1e6, r.others);
  const double ratio = r.tree.Best() / r.named.Best();
  std::printf("  %-26s %9s %9s %9s %9s %9s %8s\n", "", "named", "median", "FOLDER", "median",
              "x named", "target");
  std::printf("  %-26s %9.3f %9.3f %9.3f %9.3f %9.2f %6s%.1f  %s\n", "-j 2 --asc --text -o DIR",
              r.named.Best(), r.named.Median(), r.tree.Best(), r.tree.Median(), ratio,
              "<= ", TreeTarget, Verdict(ratio, TreeTarget));
  std::fflush(stdout);
}

IndexResult RunIndex(const fs::path& dir, std::uint64_t seed, int repeat) {
  IndexResult r;
  const fs::path top = dir / "collection";
  const std::vector<std::string> logs = MakeLogTree(top, 40, 50, seed, r.logBytes);
  r.logs = logs.size();
  for (const std::string& log : logs) Warm(log);
  const fs::path out = dir / "collection-out";
  const fs::path indexFile = dir / "collection-index" / "index.html";
  const std::vector<std::string> without = {"-j", "2",          "--asc", "--text",
                                            "-o", out.string(), "--",    top.string()};
  std::vector<std::string> with = without;
  with.insert(with.end() - 2, {"--index", indexFile.string()});
  const auto timed = [&](bool index) {
    SettleFolder(out);
    if (index) SettleFolder(indexFile.parent_path());
    double cpu = 0;
    const double wall = Seconds([&] { cpu = RunBatchProgram(index ? with : without); });
    (index ? r.with : r.without).Add(wall);
    (index ? r.withCpu : r.withoutCpu).Add(cpu);
  };
  // In turns, each first every other time, so that neither always follows
  // the same work.
  for (int i = 0; i < repeat; ++i) {
    timed(i % 2 == 1);
    timed(i % 2 == 0);
  }
  std::ifstream indexStream(indexFile, std::ios::binary);
  const std::string indexPage((std::istreambuf_iterator<char>(indexStream)),
                              std::istreambuf_iterator<char>());
  std::size_t rows = 0;
  for (std::size_t at = indexPage.find("<tr><td"); at != std::string::npos;
       at = indexPage.find("<tr><td", at + 1))
    ++rows;
  if (rows != r.logs)
    Fail("the index lists " + std::to_string(rows) + " logs, not " + std::to_string(r.logs));

  // The rows as the run fills them: each log described once loaded (the
  // loading is the conversion's, not timed), then the links, the page and
  // its writing.
  std::vector<exporting::IndexEntry> entries(logs.size());
  double describe = 0;
  for (std::size_t k = 0; k < logs.size(); ++k) {
    log::LogStore store;
    if (!log::LoadLogFile(store, logs[k])) Fail("cannot load " + logs[k]);
    describe += Seconds([&] { exporting::DescribeLog(store, entries[k]); });
  }
  const fs::path from = indexFile.parent_path();
  // Each run is counted with the description of the logs, which is done
  // once, so that its best and its median are those of the whole work.
  for (int i = 0; i < repeat; ++i) {
    std::vector<exporting::IndexEntry> rowsNow = entries;
    SettleFolder(from);
    fs::create_directories(from);
    r.page.Add(describe + Seconds([&] {
                 for (std::size_t k = 0; k < logs.size(); ++k) {
                   const fs::path base = out / fs::path(logs[k]).lexically_relative(top);
                   rowsNow[k].folder = top.string();
                   rowsNow[k].name = fs::path(logs[k]).lexically_relative(top).string();
                   rowsNow[k].pageLink = exporting::LinkFrom(from, base.string() + ".htm");
                   rowsNow[k].textLink = exporting::LinkFrom(from, base.string() + ".R");
                 }
                 const exporting::OutputFile output{indexFile.string(), indexFile.string()};
                 if (exporting::WriteCollectionIndex(output,
                                                     exporting::CollectionIndexPage(rowsNow, "")) !=
                     exporting::ExportOutcome::Written)
                   Fail("cannot write " + indexFile.string());
               }));
  }
  SettleFolder(out);
  SettleFolder(from);
  SettleFolder(top);
  return r;
}

void PrintIndex(const IndexResult& r) {
  std::printf("\n== a FOLDER of %zu logs (%.1f MB) in 40 folders, with and without --index\n",
              r.logs, r.logBytes / 1e6);
  std::printf("  %-34s %9s %9s %9s %9s %9s %8s\n", "", "seconds", "median", "processor", "median",
              "share", "target");
  auto runs = [&](const char* name, const Times& wall, const Times& cpu) {
    std::printf("  %-34s %9.3f %9.3f %9.3f %9.3f\n", name, wall.Best(), wall.Median(), cpu.Best(),
                cpu.Median());
  };
  runs("-j 2 --asc --text -o DIR FOLDER", r.without, r.withoutCpu);
  runs("  the same with --index FILE", r.with, r.withCpu);
  // The difference of two runs moves by more than the target with the
  // machine's other work, so it is shown, and the page's own work judged.
  const double cpuPart = r.withCpu.Best() - r.withoutCpu.Best();
  std::printf("  %-34s %9.3f %9.3f %9.3f %9.3f %8.1f%%\n", "the index, run against run",
              r.with.Best() - r.without.Best(), r.with.Median() - r.without.Median(), cpuPart,
              r.withCpu.Median() - r.withoutCpu.Median(), cpuPart / r.withCpu.Best() * 100);
  const double share = r.page.Best() / r.with.Best();
  std::printf("  %-34s %9.3f %9.3f %9s %9s %8.1f%% %6s%.0f%%  %s\n", "the index's own work",
              r.page.Best(), r.page.Median(), "", "", share * 100, "< ", IndexShareTarget * 100,
              Verdict(share, IndexShareTarget, true));
  std::fflush(stdout);
}

}  // namespace tesvon::bench
