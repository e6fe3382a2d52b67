#include "bench/archive.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "batch/catalogue.h"
#include "bench/log_generator.h"
#include "bench/timing.h"

namespace tesvon::bench {

namespace fs = std::filesystem;

namespace {

// A run that finds nothing changed, against the first run.
constexpr double UnchangedTarget = 0.05;
// A run with one new log may take the new log's own conversion and this
// share of the first run besides.
constexpr double AddedShareTarget = 0.05;
// Reading the catalogue of 100,000 logs, in seconds.
constexpr double CatalogueTarget = 1.0;
constexpr std::size_t CatalogueLogs = 100000;

constexpr int Months = 30;
constexpr int PerMonth = 10;
constexpr std::uint64_t NewLogSize = 400000;

// The logs of the archive differ in size as a forum's months do: 200 kB to
// 600 kB, about 400 kB on average, each made from its own seed.
std::uint64_t ArchiveLogSize(std::uint64_t k) { return 200000 + (k * 7919 % 401) * 1000; }

fs::path MonthFolder(const fs::path& top, int month) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d/%02d", 2004 + month / 12, 1 + month % 12);
  return top / name;
}

std::string RoomName(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "room-%02d.log", n);
  return name;
}

// The tree: Months folders by year and month, PerMonth logs in each; of
// every three logs one stays Shift_JIS as generated, one is saved again as
// UTF-8 and one as EUC-JP, as a keeper's logs come from editors of several
// years. Returns the paths of the logs.
std::vector<std::string> MakeArchiveTree(const fs::path& top, const fs::path& scratch,
                                         std::uint64_t seed, std::uint64_t& bytes) {
  std::vector<std::string> logs;
  bytes = 0;
  fs::create_directories(scratch);
  for (int month = 0; month < Months; ++month) {
    const fs::path folder = MonthFolder(top, month);
    fs::create_directories(folder);
    for (int n = 1; n <= PerMonth; ++n) {
      const std::uint64_t k = logs.size();
      const std::string path = (folder / RoomName(n)).string();
      const int encoding = static_cast<int>(k % 3);
      // A log saved again as UTF-8 grows by about a third, so it is made
      // smaller to begin with and the tree keeps its size.
      const std::uint64_t size = encoding == 1 ? ArchiveLogSize(k) * 3 / 4 : ArchiveLogSize(k);
      const std::string made = encoding == 0 ? path : (scratch / "made.log").string();
      tesvon::bench::GeneratedLog log;
      if (!tesvon::bench::GenerateLog(made, size, seed * 200003 + k, log))
        Fail("cannot write " + made + ": " + std::strerror(errno));
      std::uint64_t saved = log.bytes;
      if (encoding != 0) {
        const auto to = encoding == 1 ? text::Encoding::Utf8 : text::Encoding::EucJp;
        if (!tesvon::bench::SaveAs(made, path, to, saved))
          Fail("cannot write " + path + ": " + std::strerror(errno));
        fs::remove(made);
      }
      bytes += saved;
      logs.push_back(path);
    }
  }
  return logs;
}

// What tells that a file was written: its size, its times to the
// nanosecond, and the file itself (a file put in its place by a rename has
// another inode).
struct FileState {
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileState&) const = default;
};

using Snapshot = std::map<std::string, FileState>;

Snapshot TakeSnapshot(const fs::path& folder) {
  Snapshot files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    struct stat info {};
    const std::string path = entry.path().string();
    if (::stat(path.c_str(), &info) != 0) Fail("cannot look at " + path);
    const auto ns = [](const timespec& t) {
      return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
    };
    files[path] = {static_cast<std::uint64_t>(info.st_size), ns(info.st_mtim), ns(info.st_ctim),
                   static_cast<std::uint64_t>(info.st_ino)};
  }
  return files;
}

// The files that differ between two snapshots: written, added or removed.
std::set<std::string> Differences(const Snapshot& before, const Snapshot& after) {
  std::set<std::string> changed;
  for (const auto& [path, state] : before) {
    const auto there = after.find(path);
    if (there == after.end() || !(there->second == state)) changed.insert(path);
  }
  for (const auto& [path, state] : after)
    if (!before.contains(path)) changed.insert(path);
  return changed;
}

std::string Listed(const std::set<std::string>& paths) {
  std::string text;
  std::size_t shown = 0;
  for (const std::string& path : paths) {
    if (shown++ == 5) return text + ", ...";
    text += (text.empty() ? "" : ", ") + path;
  }
  return text;
}

std::size_t OutputsBelow(const fs::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".htm" || ext == ".R")) ++count;
  }
  return count;
}

// A catalogue as a keeper's archive of many years would have it: one
// FOLDER, logs named by room in folders by month, Japanese names and
// titles, both outputs of each log.
batch::Catalogue LargeCatalogue(std::size_t logs) {
  static const char* const Rooms[] = {"雑談部屋", "攻略情報交換所", "なりきり茶屋", "初心者質問箱",
                                      "創作談話室"};
  static const char* const Titles[] = {
      "【定期】今日も一日お疲れさまでした", "新作の攻略について語るスレ",
      "はじめまして、よろしくお願いします！", "ｶﾞｲｼｭﾂ報告〜駅前の喫茶店にて〜",
      "第三回オフ会の日程と場所の相談"};
  static const char* const Encodings[] = {"Shift_JIS", "UTF-8", "EUC-JP"};
  batch::Catalogue catalogue;
  catalogue.folders.push_back({"/home/管理人/過去ログ/チャット", "../過去ログ/チャット"});
  catalogue.logs.reserve(logs);
  const std::int64_t start = 1072915200LL * 1000000000;  // 2004-01-01
  for (std::size_t k = 0; k < logs; ++k) {
    const int month = static_cast<int>(k / 300);
    char path[96];
    std::snprintf(path, sizeof path, "%04d/%02d/%s-%03zu.log", 2004 + month / 12, 1 + month % 12,
                  Rooms[k % 5], k % 300);
    batch::CatalogueLog log;
    log.folder = 1;
    log.path = path;
    const std::int64_t written =
        start + static_cast<std::int64_t>(k) * 2600 * 1000000000LL + 123456789;
    log.stamp = {100000 + k * 7919 % 500000, written, written + 1000};
    log.toolVersion = "0.1";
    const std::int64_t converted = written + 86400LL * 1000000000 + 987654321;
    log.outputs.push_back(
        {exporting::OutputKind::Page, "asc 50", {log.stamp.size * 3, converted, converted}});
    log.outputs.push_back(
        {exporting::OutputKind::ReverseText, "", {log.stamp.size, converted + 5, converted + 5}});
    char date[8];
    std::snprintf(date, sizeof date, "%02d/%02d", 1 + month % 12, 1 + static_cast<int>(k % 28));
    log.row = {static_cast<std::int64_t>(200 + k % 700),
               static_cast<std::int64_t>(3000 + k % 9000),
               Encodings[k % 3],
               date,
               date,
               std::string(Titles[k % 5]) + " その" + std::to_string(k)};
    catalogue.logs.push_back(std::move(log));
  }
  catalogue.index = batch::CatalogueIndex{"../index.html", {25000000, start, start}};
  return catalogue;
}

void RunCatalogue(const fs::path& dir, int repeat, ArchiveResult& r) {
  const batch::Catalogue catalogue = LargeCatalogue(CatalogueLogs);
  const fs::path file = dir / "large-catalogue";
  {
    const std::string bytes = batch::FormatCatalogue(catalogue);
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) Fail("cannot write " + file.string());
    r.catalogueBytes = bytes.size();
  }
  r.catalogueLogs = catalogue.logs.size();
  Warm(file.string());
  batch::CatalogueRead read;
  for (int i = 0; i < repeat; ++i) {
    read = {};
    r.catalogueRead.Add(Seconds([&] {
      std::ifstream in(file, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      read = batch::ParseCatalogue(bytes);
    }));
  }
  if (read.problem != batch::CatalogueProblem::None)
    Fail("the catalogue of " + std::to_string(CatalogueLogs) + " logs was refused at line " +
         std::to_string(read.line));
  if (!(read.catalogue == catalogue))
    Fail("the catalogue of " + std::to_string(CatalogueLogs) + " logs came back otherwise");
  fs::remove(file);
}

}  // namespace

ArchiveResult RunArchive(const fs::path& dir, std::uint64_t seed, int repeat) {
  ArchiveResult r;
  const fs::path top = dir / "archive-tree";
  const fs::path staging = dir / "archive-new";
  const std::vector<std::string> logs = MakeArchiveTree(top, staging, seed, r.logBytes);
  r.logs = logs.size();
  for (const std::string& log : logs) Warm(log);

  const fs::path out = dir / "archive-out";
  const fs::path index = out / "index.html";
  const fs::path catalogue = out / std::string(batch::CatalogueName);
  const std::vector<std::string> args = {"-j", "2",          "--asc",   "--text",
                                         "-o", out.string(), "--index", index.string(),
                                         "--", top.string()};

  // The first run, each from an empty DIR; the last one's archive stays.
  for (int i = 0; i < repeat; ++i) {
    SettleFolder(out);
    std::int64_t peak = -1;
    r.first.Add(Seconds([&] { RunBatchProgram(args, &peak); }));
    r.firstPeakKiB = std::max(r.firstPeakKiB, peak);
  }
  if (OutputsBelow(out) != 2 * r.logs || !fs::is_regular_file(index) ||
      !fs::is_regular_file(catalogue))
    Fail("the first run left " + std::to_string(OutputsBelow(out)) + " outputs, not " +
         std::to_string(2 * r.logs) + ", or no index or catalogue");

  // Nothing changed: not a file of the archive may be written.
  ::sync();
  const Snapshot kept = TakeSnapshot(out);
  for (int i = 0; i < repeat; ++i) {
    ::sync();
    r.unchanged.Add(Seconds([&] { RunBatchProgram(args); }));
    const std::set<std::string> written = Differences(kept, TakeSnapshot(out));
    if (!written.empty())
      Fail("a run with nothing changed wrote " + std::to_string(written.size()) +
           " files: " + Listed(written));
  }

  // One new log per run, each with its own name in the last month's
  // folder, against the same log converted alone. The alone run takes the
  // log where it is at the time; the two are taken in turns, each first
  // every other time.
  const fs::path scratch = dir / "archive-scratch";
  const fs::path lastMonth = MonthFolder(top, Months - 1);
  for (int i = 0; i < repeat; ++i) {
    const std::string made = (staging / ("new-" + std::to_string(i) + ".log")).string();
    tesvon::bench::GeneratedLog log;
    if (!tesvon::bench::GenerateLog(made, NewLogSize, seed * 300007 + i, log))
      Fail("cannot write " + made + ": " + std::strerror(errno));
    Warm(made);
    const std::string name = RoomName(PerMonth + 1 + i);
    const fs::path placed = lastMonth / name;
    const auto alone = [&](const std::string& path) {
      SettleFolder(scratch);
      r.alone.Add(Seconds([&] {
        RunBatchProgram({"-j", "2", "--asc", "--text", "-o", scratch.string(), "--", path});
      }));
    };
    if (i % 2 == 0) alone(made);
    fs::rename(made, placed);
    ::sync();
    const Snapshot before = TakeSnapshot(out);
    r.added.Add(Seconds([&] { RunBatchProgram(args); }));
    // Only the new log's outputs, the index and the catalogue may change.
    const fs::path outputs = out / lastMonth.lexically_relative(top) / name;
    const std::set<std::string> expected = {outputs.string() + ".htm", outputs.string() + ".R",
                                            index.string(), catalogue.string()};
    const std::set<std::string> written = Differences(before, TakeSnapshot(out));
    if (written != expected)
      Fail("a run with one new log changed " + std::to_string(written.size()) + " files (" +
           Listed(written) + "), not its two outputs, the index and the catalogue");
    if (i % 2 == 1) alone(placed.string());
  }
  SettleFolder(scratch);

  RunCatalogue(dir, repeat, r);

  SettleFolder(out);
  SettleFolder(staging);
  SettleFolder(top);
  return r;
}

void PrintArchive(const ArchiveResult& r) {
  std::printf(
      "\n== an archive of %zu logs (%.1f MB) in %d folders by month, kept by "
      "-j 2 --asc --text -o DIR --index DIR/index.html TREE\n",
      r.logs, r.logBytes / 1e6, Months);
  std::printf("  %-38s %9s %9s %9s %9s\n", "", "seconds", "median", "x first", "target");
  const double first = r.first.Best();
  std::printf("  %-38s %9.3f %9.3f\n", "the first run, into an empty DIR", first, r.first.Median());
  const double unchanged = r.unchanged.Best() / first;
  std::printf("  %-38s %9.3f %9.3f %9.3f %6s%.2f  %s\n", "again, nothing changed (none written)",
              r.unchanged.Best(), r.unchanged.Median(), unchanged, "<= ", UnchangedTarget,
              Verdict(unchanged, UnchangedTarget));
  std::printf("  %-38s %9.3f %9.3f\n", "the new log alone, -o SCRATCH LOG", r.alone.Best(),
              r.alone.Median());
  // The new log's own conversion is allowed, and a share of the first run.
  const double allowed = r.alone.Best() + AddedShareTarget * first;
  std::printf("  %-38s %9.3f %9.3f %9.3f %6s%.3f  %s\n", "again, one new log of 400 kB",
              r.added.Best(), r.added.Median(), r.added.Best() / first, "<= ", allowed,
              Verdict(r.added.Best(), allowed));
  std::printf("  %-38s %9s the new log alone + %.2f x the first run\n", "", "", AddedShareTarget);
  if (r.firstPeakKiB >= 0)
    std::printf("  %-38s %9.1f MB\n", "peak memory of a first run", r.firstPeakKiB / 1024.0);
  std::printf("\n== reading the catalogue of %zu logs (%.1f MB): the file read and parsed\n",
              r.catalogueLogs, r.catalogueBytes / 1e6);
  std::printf("  %-38s %9s %9s %9s\n", "", "seconds", "median", "target");
  std::printf("  %-38s %9.3f %9.3f %6s%.1f  %s\n", "read + ParseCatalogue", r.catalogueRead.Best(),
              r.catalogueRead.Median(), "< ", CatalogueTarget,
              Verdict(r.catalogueRead.Best(), CatalogueTarget, true));
  std::fflush(stdout);
}

}  // namespace tesvon::bench
