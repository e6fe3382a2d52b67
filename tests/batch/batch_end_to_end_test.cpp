// Runs the built tesvon-batch on small Shift_JIS logs in a folder whose path
// holds a blank, an "&" and Japanese characters.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/batch/batch_fixtures.h"

namespace tesvon::testing {
namespace {

namespace fs = std::filesystem;

const std::string kLoaded = "3 文書　10　行　読込ました";
const std::string kNothingLoaded = "ファイルが読み込まれていません。";
const std::string kWidthRefused =
    "１行の文字数には 1 から 32766 までの整数を指定してください。";

std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += "[" + arg + "]";
  return text;
}

class BatchTool : public ::testing::Test {
 protected:
  std::string Folder() const { return dir_.path().string(); }
  std::string Path(std::string_view name) const { return dir_.File(name); }
  // The path the tool names for `name` given relative to its folder.
  std::string Seen(std::string_view name) const { return AsSeenFrom(Folder(), name); }

  SampleLog WriteLog(std::string_view name, std::string_view tag = "A") {
    const SampleLog log = SampleLog::Make(tag);
    WriteFile(Path(name), log.Bytes());
    return log;
  }

  void RemoveOutputs(std::string_view name) {
    fs::remove(Path(std::string(name) + ".htm"));
    fs::remove(Path(std::string(name) + ".R"));
  }

  ProgramResult Run(const std::vector<std::string>& args) {
    ProgramResult result = RunBatch(args, Folder());
    EXPECT_TRUE(result.exited) << "ended by signal " << result.signal;
    return result;
  }

 private:
  TempDir dir_{kAwkwardFolder};
};

TEST_F(BatchTool, OptionOrder_ExportsRunAndReportInCommandLineOrder) {
  const SampleLog log = WriteLog("forum.log");
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> suffixes;  // one reported file per export, in order
    std::optional<bool> pageDescending; // the order of the page left behind
  };
  const Case cases[] = {
      {{}, {}, std::nullopt},
      {{"--asc"}, {".htm"}, false},
      {{"--desc"}, {".htm"}, true},
      {{"--text"}, {".R"}, std::nullopt},
      {{"--text", "--desc"}, {".R", ".htm"}, true},
      {{"--desc", "--text", "--asc"}, {".htm", ".R", ".htm"}, false},
      {{"--asc", "--desc"}, {".htm", ".htm"}, true},
  };
  const std::string seen = Seen("forum.log");
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.options));
    RemoveOutputs("forum.log");
    std::vector<std::string> args = c.options;
    args.push_back("forum.log");
    const ProgramResult result = Run(args);

    std::vector<std::string> want = {kLoaded};
    for (const std::string& suffix : c.suffixes) want.push_back(seen + suffix + "を作成しました");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.OutLines(), want);
    EXPECT_EQ(result.err, "");

    const bool wroteText = std::find(c.suffixes.begin(), c.suffixes.end(), ".R") != c.suffixes.end();
    if (wroteText)
      EXPECT_EQ(ReadFile(Path("forum.log.R")), log.ReverseText());
    else
      EXPECT_FALSE(FileExists(Path("forum.log.R")));

    if (!c.pageDescending) {
      EXPECT_FALSE(FileExists(Path("forum.log.htm")));
      continue;
    }
    const std::string page = ReadFile(Path("forum.log.htm"));
    EXPECT_EQ(page, CorePage(seen, *c.pageDescending, "50"));
    // The sections follow the page's order on their own account.
    const auto first = page.find("<H4><A NAME = \"001\">");
    const auto last = page.find("<H4><A NAME = \"003\">");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(first > last, *c.pageDescending);
  }
}

TEST_F(BatchTool, Width_TakenFromTheLastWidthOptionForEveryPage) {
  WriteLog("forum.log");
  struct Case {
    std::vector<std::string> args;
    std::string width;
  };
  const Case cases[] = {
      {{"--asc", "forum.log"}, "50"},
      {{"--width", "10", "--asc", "forum.log"}, "10"},
      {{"--width", "5", "--desc", "forum.log", "--width=10"}, "10"},
      {{"--width= 7 ", "--asc", "forum.log"}, " 7 "},
      {{"--width", "32766", "--desc", "forum.log"}, "32766"},
      {{"--width", "1", "--asc", "forum.log"}, "1"},
  };
  const std::string seen = Seen("forum.log");
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const ProgramResult result = Run(c.args);
    EXPECT_EQ(result.status, 0) << result.err;
    const bool descending = std::find(c.args.begin(), c.args.end(), "--desc") != c.args.end();
    EXPECT_EQ(ReadFile(Path("forum.log.htm")), CorePage(seen, descending, c.width));
  }

  // Width 10 cuts the 25-character line into 10 + 10 + 5 characters.
  ASSERT_EQ(Run({"--width", "10", "--asc", "forum.log"}).status, 0);
  EXPECT_NE(ReadFile(Path("forum.log.htm"))
                .find(CrLf({Sjis("あいうえおかきくけこ<BR>"), Sjis("さしすせそたちつてと<BR>"),
                            Sjis("なにぬねの<BR>")})),
            std::string::npos);
}

TEST_F(BatchTool, SeveralLogs_EachLoadedAndConvertedInTurn) {
  fs::create_directory(Path("sub dir"));
  const SampleLog a = WriteLog("a.log", "A");
  const SampleLog b = WriteLog("sub dir/b & c.log", "B");
  const SampleLog c = WriteLog("ログ三.txt", "C");
  const std::string absoluteC = Path("ログ三.txt");

  const ProgramResult result =
      Run({"--text", "--asc", "a.log", "sub dir/b & c.log", absoluteC});

  const std::string seenA = Seen("a.log");
  const std::string seenB = Seen("sub dir/b & c.log");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.OutLines(),
            (std::vector<std::string>{kLoaded, seenA + ".Rを作成しました",
                                      seenA + ".htmを作成しました", kLoaded,
                                      seenB + ".Rを作成しました", seenB + ".htmを作成しました",
                                      kLoaded, absoluteC + ".Rを作成しました",
                                      absoluteC + ".htmを作成しました"}));
  EXPECT_EQ(ReadFile(Path("a.log.R")), a.ReverseText());
  EXPECT_EQ(ReadFile(Path("sub dir/b & c.log.R")), b.ReverseText());
  EXPECT_EQ(ReadFile(Path("ログ三.txt.R")), c.ReverseText());
  EXPECT_EQ(ReadFile(Path("a.log.htm")), CorePage(seenA, false, "50"));
  EXPECT_EQ(ReadFile(Path("sub dir/b & c.log.htm")), CorePage(seenB, false, "50"));
  EXPECT_EQ(ReadFile(Path("ログ三.txt.htm")), CorePage(absoluteC, false, "50"));
}

TEST_F(BatchTool, EmptyLog_ReportsNothingLoadedWritesNothingAndExitsOne) {
  WriteLog("one.log", "1");
  WriteFile(Path("empty.log"), "");
  WriteLog("two.log", "2");

  const ProgramResult result = Run({"--asc", "--text", "one.log", "empty.log", "two.log"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.OutLines(),
            (std::vector<std::string>{
                kLoaded, Seen("one.log") + ".htmを作成しました", Seen("one.log") + ".Rを作成しました",
                "0 文書　0　行　読込ました", kNothingLoaded, kNothingLoaded, kLoaded,
                Seen("two.log") + ".htmを作成しました", Seen("two.log") + ".Rを作成しました"}));
  EXPECT_FALSE(FileExists(Path("empty.log.htm")));
  EXPECT_FALSE(FileExists(Path("empty.log.R")));
  EXPECT_TRUE(FileExists(Path("two.log.R")));
}

TEST_F(BatchTool, MissingLog_ReportedOnStderrOthersConvertedPreviousNotRewritten) {
  const SampleLog one = WriteLog("one.log", "1");
  const SampleLog two = WriteLog("two.log", "2");

  const ProgramResult result =
      Run({"--asc", "--text", "one.log", "無い ログ.log", "two.log"});

  // After the failed load the tool still holds one.log; had it run the
  // exports, one.log's files would have been reported a second time.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.OutLines(),
            (std::vector<std::string>{
                kLoaded, Seen("one.log") + ".htmを作成しました", Seen("one.log") + ".Rを作成しました",
                kLoaded, Seen("two.log") + ".htmを作成しました", Seen("two.log") + ".Rを作成しました"}));
  EXPECT_EQ(result.ErrLines(),
            (std::vector<std::string>{Seen("無い ログ.log") +
                                      "を読み込めませんでした。ファイルまたはフォルダが見つかりません。"}));
  EXPECT_EQ(ReadFile(Path("one.log.R")), one.ReverseText());
  EXPECT_EQ(ReadFile(Path("two.log.R")), two.ReverseText());
  EXPECT_FALSE(FileExists(Path("無い ログ.log.htm")));
  EXPECT_FALSE(FileExists(Path("無い ログ.log.R")));
}

TEST_F(BatchTool, RefusedWidth_NoPageWrittenEarlierPageUntouchedTextStillWritten) {
  const SampleLog log = WriteLog("forum.log");
  const std::string earlier = "earlier page\r\n";
  struct Case {
    std::string width;
    bool pageExisted;
  };
  const Case cases[] = {{"0", true},   {"32767", false}, {"abc", true},
                        {"", false},   {"-5", true},     {"1 2", true},
                        {"１０", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("width [" + c.width + "]");
    RemoveOutputs("forum.log");
    if (c.pageExisted) WriteFile(Path("forum.log.htm"), earlier);

    const ProgramResult result = Run({"--width", c.width, "--asc", "--text", "forum.log"});

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.OutLines(),
              (std::vector<std::string>{kLoaded, Seen("forum.log") + ".Rを作成しました"}));
    EXPECT_EQ(result.ErrLines(), std::vector<std::string>{kWidthRefused});
    if (c.pageExisted)
      EXPECT_EQ(ReadFile(Path("forum.log.htm")), earlier);
    else
      EXPECT_FALSE(FileExists(Path("forum.log.htm")));
    EXPECT_EQ(ReadFile(Path("forum.log.R")), log.ReverseText());
  }
}

TEST_F(BatchTool, OutputNotWritable_ReportedOnStderrAndTheRunGoesOn) {
  WriteLog("forum.log");
  fs::create_directory(Path("forum.log.R"));

  const ProgramResult result = Run({"--text", "--asc", "forum.log"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.OutLines(),
            (std::vector<std::string>{kLoaded, Seen("forum.log") + ".htmを作成しました"}));
  EXPECT_EQ(result.ErrLines(),
            (std::vector<std::string>{Seen("forum.log") +
                                      ".Rを作成できませんでした。指定した名前はフォルダです。"}));
  EXPECT_TRUE(fs::is_directory(Path("forum.log.R")));
  EXPECT_TRUE(fs::is_empty(Path("forum.log.R")));
}

TEST_F(BatchTool, LinkInLogPath_KeptAsGivenInNamesAndOutputs) {
  fs::create_directory(Path("real dir"));
  const SampleLog log = WriteLog("real dir/real.log");
  fs::create_directory_symlink("real dir", Path("link dir"));
  fs::create_symlink("real.log", Path("real dir/link.log"));

  const ProgramResult result = Run({"--text", "link dir/link.log"});

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.OutLines(),
            (std::vector<std::string>{kLoaded, Seen("link dir/link.log") + ".Rを作成しました"}));
  EXPECT_EQ(ReadFile(Path("real dir/link.log.R")), log.ReverseText());
  EXPECT_FALSE(FileExists(Path("real dir/real.log.R")));
}

TEST_F(BatchTool, CurrentFolderGone_RelativeLogReportedAbsoluteOneConverted) {
  const SampleLog log = WriteLog("forum.log");
  fs::create_directory(Path("gone"));
  // The shell enters the folder, removes it and becomes the tool, so the tool
  // starts in a folder that no longer exists.
  const ProgramResult result = RunProgram(
      "/bin/sh",
      {"-c", "cd gone && rmdir ../gone && exec \"$0\" --text a.log \"$1\"",
       TESVON_BATCH_PROGRAM, Path("forum.log")},
      Folder());

  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.ErrLines(),
            std::vector<std::string>{
                "a.logを読み込めませんでした。ファイルまたはフォルダが見つかりません。"});
  EXPECT_EQ(result.OutLines(),
            (std::vector<std::string>{kLoaded, Path("forum.log") + ".Rを作成しました"}));
  EXPECT_EQ(ReadFile(Path("forum.log.R")), log.ReverseText());
}

TEST_F(BatchTool, UsageError_ExitsTwoWithShortUsageAndTouchesNothing) {
  WriteLog("forum.log");
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const Case cases[] = {
      {{}, "no LOG given"},
      {{"--asc", "--text"}, "no LOG given"},
      {{"--bogus", "forum.log"}, "unknown option: --bogus"},
      // Nothing runs before the whole command line is read.
      {{"--asc", "forum.log", "-q"}, "unknown option: -q"},
      {{"--text", "forum.log", "--width"}, "option --width needs a value"},
      {{"--text", "forum.log", ""}, "empty LOG name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const ProgramResult result = Run(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.ErrLines(),
              (std::vector<std::string>{
                  "tesvon-batch: " + c.reason,
                  "usage: tesvon-batch [--width TEXT] [--asc] [--desc] [--text] LOG...",
                  "Try 'tesvon-batch --help' for more information."}));
    EXPECT_FALSE(FileExists(Path("forum.log.htm")));
    EXPECT_FALSE(FileExists(Path("forum.log.R")));
  }
}

TEST_F(BatchTool, HelpAndVersion_PrintAndExitZeroWithoutConverting) {
  WriteLog("forum.log");

  const ProgramResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Mivarel Ver0.1 Mar.14.1999\n");
  EXPECT_EQ(version.err, "");

  const ProgramResult help = Run({"--asc", "forum.log", "--help", "--bogus"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  const std::vector<std::string> lines = help.OutLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "usage: tesvon-batch [--width TEXT] [--asc] [--desc] [--text] LOG...");
  for (const char* option : {"--asc", "--desc", "--text", "--width TEXT", "--help", "--version"})
    EXPECT_NE(help.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;
  EXPECT_FALSE(FileExists(Path("forum.log.htm")));
}

}  // namespace
}  // namespace tesvon::testing
