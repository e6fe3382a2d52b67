// An archive kept by tesvon-batch over its history: each history of runs
// over a tree of logs must end with the outputs, the index and the records
// that one clean run over the tree as it ends gives, and must write nothing
// that did not change.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "batch/catalogue.h"
#include "platform/file_lock.h"
#include "platform/file_stamp.h"
#include "tests/batch/batch_fixtures.h"

namespace tesvon::testing {
namespace {

namespace fs = std::filesystem;

const std::string kUpToDate = ": 変更がないため飛ばしました";
const std::string kGone = ": 見つからないため、アーカイブと索引から外しました";

// What a file looked like: its bytes and its stamp.
struct Seen {
  std::string bytes;
  platform::FileStamp stamp;
};

// Every file below `folder` by its path below it ("/" between the parts).
std::map<std::string, Seen> Look(const fs::path& folder) {
  std::map<std::string, Seen> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    // A run killed outright may leave its temporary files (".NAME.tesvon-…")
    // for a later sweep: they are no outputs. The lock file is no output
    // either.
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name != batch::CatalogueName) continue;
    const std::string path = entry.path().string();
    files[fs::relative(entry.path(), folder).generic_string()] = {
        ReadFile(path), platform::StampOf(path).value_or(platform::FileStamp{})};
  }
  return files;
}

// The catalogue's records without the stamps, which no two runs share.
std::string RecordsOf(const std::string& bytes) {
  batch::CatalogueRead read = batch::ParseCatalogue(bytes);
  if (read.problem != batch::CatalogueProblem::None) return "<not a catalogue>";
  std::string text;
  for (const batch::CatalogueFolder& folder : read.catalogue.folders)
    text += "folder " + folder.relative + "\n";
  for (const batch::CatalogueLog& log : read.catalogue.logs) {
    text += "log " + std::to_string(log.folder) + " " + log.path + " " + log.toolVersion + " " +
            std::to_string(log.row.documents) + " " + log.row.firstTitle + "\n";
    for (const batch::CatalogueOutput& output : log.outputs)
      text +=
          "  output " + std::to_string(static_cast<int>(output.kind)) + " " + output.shape + "\n";
  }
  if (read.catalogue.index) text += "index " + read.catalogue.index->path + "\n";
  return text;
}

class Archive {
 public:
  Archive() : root_(dir_.path()) {
    Put("logs/2004/01/山歩き会議室.log", "a");
    Put("logs/2004/02/山歩き会議室.log", "b");
    Put("logs/2005/01/釣り.log", "c");
  }

  void Put(const std::string& path, std::string_view tag) {
    fs::create_directories((root_ / FsPath(path)).parent_path());
    WriteFile((root_ / FsPath(path)).string(), SampleLog::Make(tag).Bytes());
  }
  void Remove(const std::string& path) { fs::remove(root_ / FsPath(path)); }
  std::string Path(const std::string& path) const { return (root_ / FsPath(path)).string(); }

  // The archive's command with `extra` options, over `logs`, keeping `out`.
  ProgramResult Run(std::vector<std::string> logs, const std::vector<std::string>& extra = {},
                    const std::string& out = "out") {
    std::vector<std::string> args{"--asc", "--text", "-o", out, "--index", out + "/index.html"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), logs.begin(), logs.end());
    // A rewrite must show in the stamps, on file systems with coarse times too.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return RunBatch(args, root_.string());
  }

  std::map<std::string, Seen> Out(const std::string& out = "out") const {
    return Look(root_ / FsPath(out));
  }

  // The archive against one clean run over the tree as it is now: the same
  // files, the same bytes (the catalogue's records but for their stamps),
  // but for `left`, outputs the history leaves that a clean run does not
  // make.
  void ExpectAsCleanRun(const std::vector<std::string>& extra,
                        const std::vector<std::string>& left) {
    const ProgramResult clean = Run({"logs"}, extra, "clean");
    ASSERT_EQ(clean.status, 0) << clean.err;
    std::map<std::string, Seen> kept = Out();
    const std::map<std::string, Seen> made = Out("clean");
    for (const std::string& name : left) EXPECT_EQ(kept.erase(name), 1u) << name;
    std::vector<std::string> keptNames, madeNames;
    for (const auto& [name, seen] : kept) keptNames.push_back(name);
    for (const auto& [name, seen] : made) madeNames.push_back(name);
    EXPECT_EQ(keptNames, madeNames);
    for (const auto& [name, seen] : made) {
      if (!kept.count(name)) continue;
      if (name == batch::CatalogueName)
        EXPECT_EQ(RecordsOf(kept.at(name).bytes), RecordsOf(seen.bytes));
      else
        EXPECT_EQ(kept.at(name).bytes, seen.bytes) << name;
    }
  }

  const fs::path& Root() const { return root_; }

 private:
  TempDir dir_{"tesvon archive"};
  fs::path root_;
};

// The files of `after` whose stamp differs from `before`, and those added
// or gone.
std::vector<std::string> Written(const std::map<std::string, Seen>& before,
                                 const std::map<std::string, Seen>& after) {
  std::vector<std::string> names;
  for (const auto& [name, seen] : after)
    if (!before.count(name) || before.at(name).stamp != seen.stamp) names.push_back(name);
  for (const auto& [name, seen] : before)
    if (!after.count(name)) names.push_back("-" + name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ArchiveHistory, EachRunWritesWhatChangedAndEndsAsACleanRun) {
  const std::string cat(batch::CatalogueName);
  const std::string a = "2004/01/山歩き会議室.log", b = "2004/02/山歩き会議室.log",
                    c = "2005/01/釣り.log", d = "2005/02/釣り.log", e = "2004/03/雑談.log";
  const std::vector<std::string> all{cat,        a + ".R", a + ".htm", b + ".R",
                                     b + ".htm", c + ".R", c + ".htm"};
  struct History {
    std::string what;
    // Changes the tree or the archive and runs the tool again.
    std::function<ProgramResult(Archive&)> step;
    // The files of the archive the step writes ("-" before one it removes).
    std::vector<std::string> written;
    // A line standard output (or, starting with "!", standard error) holds.
    std::function<std::string(const Archive&)> says;
    // The options of the clean run it must match, and what it leaves that a
    // clean run does not make.
    std::vector<std::string> options = {};
    std::vector<std::string> left = {};
    // A history whose step leaves the index as it found it ends when the
    // same command runs once more.
    bool again = false;
  };
  const auto absolute = [](const Archive& ar, const std::string& path) {
    return AsSeenFrom(ar.Root().string(), path);
  };
  const auto breakCatalogue = [&](Archive& ar, const std::function<std::string(std::string)>& how) {
    const std::string path = ar.Path("out/" + cat);
    WriteFile(path, how(ReadFile(path)));
    return ar.Run({"logs"});
  };
  const std::vector<History> histories{
      {"nothing changed",
       [](Archive& ar) { return ar.Run({"logs"}); },
       {},
       [&](const Archive&) { return "logs/" + a + kUpToDate; }},
      {"one log added",
       [&](Archive& ar) {
         ar.Put("logs/" + d, "d");
         return ar.Run({"logs"});
       },
       {cat, d + ".R", d + ".htm", "index.html"},
       [](const Archive&) {
         return std::string("変換したログ 1 件、変更なし 3 件、飛ばしたファイル 0 件、失敗 0 件");
       }},
      {"one log edited",
       [&](Archive& ar) {
         ar.Put("logs/" + b, "edited");
         return ar.Run({"logs"});
       },
       {cat, b + ".R", b + ".htm", "index.html"},
       [&](const Archive&) { return "logs/" + c + kUpToDate; }},
      {"one log deleted",
       [&](Archive& ar) {
         ar.Remove("logs/" + b);
         return ar.Run({"logs"});
       },
       {cat, "index.html"},
       [&](const Archive& ar) { return absolute(ar, "logs/" + b) + kGone; },
       {},
       {b + ".R", b + ".htm"}},
      {"one log deleted, --prune",
       [&](Archive& ar) {
         ar.Remove("logs/" + b);
         return ar.Run({"logs"}, {"--prune"});
       },
       {"-" + b + ".R", "-" + b + ".htm", cat, "index.html"},
       [&](const Archive& ar) { return absolute(ar, "out/" + b + ".htm") + ": 削除しました"; }},
      {"an output edited by hand",
       [&](Archive& ar) {
         WriteFile(ar.Path("out/" + a + ".htm"), "mine");
         return ar.Run({"logs"});
       },
       {cat, a + ".htm"},
       [&](const Archive&) { return "logs/" + b + kUpToDate; }},
      {"the width changed",
       [&](Archive& ar) {
         return ar.Run({"logs"}, {"--width", "20"});
       },
       {cat, a + ".htm", b + ".htm", c + ".htm"},
       [&](const Archive&) {
         return std::string("変換したログ 3 件、飛ばしたファイル 0 件、失敗 0 件");
       },
       {"--width", "20"}},
      {"a run on a sub-folder",
       [&](Archive& ar) {
         ar.Put("logs/" + e, "e");
         return ar.Run({"logs/2004"});
       },
       {cat, e + ".R", e + ".htm", "index.html"},
       [&](const Archive&) { return "logs/" + a + kUpToDate; }},
      {"a run on one log below the tree",
       [&](Archive& ar) {
         ar.Put("logs/" + c, "edited");
         return ar.Run({"logs/" + c});
       },
       {cat, c + ".R", c + ".htm", "index.html"},
       [&](const Archive& ar) { return absolute(ar, "out/" + c + ".htm"); }},
      {"a catalogue cut short",
       [&](Archive& ar) {
         return breakCatalogue(ar,
                               [](std::string bytes) { return bytes.substr(0, bytes.size() / 2); });
       },
       all,
       [&](const Archive&) { return std::string("!アーカイブの目録を使えません"); },
       {},
       {},
       true},
      {"a catalogue naming a file outside",
       [&](Archive& ar) {
         return breakCatalogue(ar, [&](std::string bytes) {
           const std::size_t at = bytes.find("2004/01/");
           return bytes.replace(at, std::string("2004/01/山歩き会議室.log").size(),
                                "../../etc/passwd");
         });
       },
       all,
       [&](const Archive&) { return std::string("!行目がアーカイブの外を指しています"); },
       {},
       {},
       true},
  };
  for (const History& history : histories) {
    SCOPED_TRACE(history.what);
    Archive ar;
    const ProgramResult first = ar.Run({"logs"});
    ASSERT_EQ(first.status, 0) << first.err;
    const std::map<std::string, Seen> before = ar.Out();
    const ProgramResult result = history.step(ar);
    EXPECT_EQ(result.status, 0) << result.err;
    std::map<std::string, Seen> after = ar.Out();
    after.erase(".tesvon-catalogue.lock");
    std::map<std::string, Seen> was = before;
    was.erase(".tesvon-catalogue.lock");
    std::vector<std::string> expected = history.written;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Written(was, after), expected);
    const std::string says = history.says(ar);
    if (says.starts_with("!"))
      EXPECT_NE(result.err.find(says.substr(1)), std::string::npos) << result.err;
    else
      EXPECT_NE(result.out.find(says), std::string::npos) << result.out;
    if (history.again) {
      const ProgramResult again = ar.Run({"logs"});
      EXPECT_EQ(again.status, 0) << again.err;
      EXPECT_EQ(again.err, "");
    }
    ar.ExpectAsCleanRun(history.options, history.left);
  }
}

// A run killed at any point, however it is killed, leaves an archive the
// next run of the same command brings to what one clean run makes.
TEST(ArchiveInterrupted, TheNextRunEndsAsACleanRunWhereverTheLastOneStopped) {
  const std::string b = "2004/02/山歩き会議室.log";
  int killPoints = 0;
  for (const int signal : {SIGKILL, SIGTERM, SIGINT}) {
    for (const int micros :
         {0, 300, 700, 1200, 2000, 3000, 4500, 6500, 9000, 13000, 20000, 30000, 45000, 70000}) {
      SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(micros) + " µs");
      Archive ar;
      for (int k = 0; k < 6; ++k) ar.Put("logs/2006/" + std::to_string(k) + ".log", "k");
      ASSERT_EQ(ar.Run({"logs"}).status, 0);
      // An update of every kind: logs edited, added and gone.
      ar.Put("logs/2004/01/山歩き会議室.log", "edited");
      ar.Put("logs/2006/3.log", "edited");
      ar.Put("logs/2007/01/new.log", "new");
      ar.Remove("logs/" + b);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      auto tool = StartBatch(
          {"-j", "2", "--asc", "--text", "-o", "out", "--index", "out/index.html", "logs"},
          ar.Root().string());
      std::this_thread::sleep_for(std::chrono::microseconds(micros));
      if (tool->Running()) {
        ::kill(tool->pid(), signal);
        ++killPoints;
      }
      tool->Wait();
      const ProgramResult next = ar.Run({"logs"});
      EXPECT_EQ(next.status, 0) << next.err;
      ar.ExpectAsCleanRun({}, {b + ".R", b + ".htm"});
    }
  }
  std::printf("kill points: %d\n", killPoints);
}

// A FOLDER of the archive that is an empty folder now, as the mount point
// of a disc not in its drive is: what the archive holds from it stays, even
// with --prune, and the run says why.
TEST(ArchiveHistory, AFolderWhoseDiscIsNotThereLosesNothing) {
  Archive ar;
  ar.Put("disc/forum.log", "d");
  ASSERT_EQ(ar.Run({"logs", "disc"}).status, 0);
  ar.Remove("disc/forum.log");
  const std::map<std::string, Seen> before = ar.Out();
  const ProgramResult result = ar.Run({"logs", "disc"}, {"--prune"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.out.find("disc: 読めないため、その下のログはアーカイブにそのまま残しました"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(Written(before, ar.Out()), std::vector<std::string>{});
}

// Without -o the outputs lie beside their logs: those of a log that is gone
// are still the tool's own, never converted as logs of their own.
TEST(ArchiveHistory, AGoneLogsOutputsBesideItAreNoLogs) {
  Archive ar;
  const std::vector<std::string> args{"--asc", "--text", "--index", "logs/index.html", "logs"};
  ASSERT_EQ(RunBatch(args, ar.Root().string()).status, 0);
  ar.Remove("logs/2004/02/山歩き会議室.log");
  const ProgramResult result = RunBatch(args, ar.Root().string());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.find("山歩き会議室.log.htm:"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("山歩き会議室.log.R:"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("変換したログ 0 件、変更なし 2 件、飛ばしたファイル 0 件、失敗 0 件"),
            std::string::npos)
      << result.out;
}

// Runs that must write nothing at all: a dry run, a run while another holds
// the archive, and a run whose log would take an output another log of the
// archive owns.
TEST(ArchiveHistory, RunsThatWriteNothing) {
  const std::string b = "2004/02/山歩き会議室.log", d = "2005/02/釣り.log";
  Archive ar;
  ASSERT_EQ(ar.Run({"logs"}).status, 0);
  ar.Put("logs/" + d, "d");
  ar.Remove("logs/" + b);
  // A second tree with a log at a path the archive's tree has too.
  ar.Put("other/2004/01/山歩き会議室.log", "x");
  const std::map<std::string, Seen> before = ar.Out();

  const ProgramResult dry = ar.Run({"logs"}, {"-n", "--prune"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.OutLines(),
            (std::vector<std::string>{
                "変更なし: logs/2004/01/山歩き会議室.log",
                "変更なし: logs/2005/01/釣り.log",
                "変換します: logs/" + d,
                "アーカイブから外します: " + AsSeenFrom(ar.Root().string(), "logs/" + b),
                "削除します: " + AsSeenFrom(ar.Root().string(), "out/" + b + ".htm"),
                "削除します: " + AsSeenFrom(ar.Root().string(), "out/" + b + ".R"),
            }));
  EXPECT_EQ(Written(before, ar.Out()), std::vector<std::string>{});

  {
    platform::FileLock held;
    ASSERT_EQ(held.TryLock(ar.Path("out/.tesvon-catalogue.lock")), 0);
    const ProgramResult busy = ar.Run({"logs"});
    EXPECT_EQ(busy.status, 2);
    EXPECT_EQ(busy.out, "");
    EXPECT_NE(busy.err.find("別の tesvon-batch がこのアーカイブを更新しています"),
              std::string::npos)
        << busy.err;
    EXPECT_EQ(Written(before, ar.Out()), std::vector<std::string>{});
  }

  const ProgramResult clash = ar.Run({"other"});
  EXPECT_EQ(clash.status, 2);
  EXPECT_NE(clash.err.find("two LOGs would write the same file: "), std::string::npos) << clash.err;
  EXPECT_EQ(Written(before, ar.Out()), std::vector<std::string>{});
}

}  // namespace
}  // namespace tesvon::testing
