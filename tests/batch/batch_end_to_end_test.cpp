// Runs the built tesvon-batch on small Shift_JIS logs in a folder whose path
// holds a blank, an "&" and Japanese characters.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_texts.h"
#include "batch/help_options.h"
#include "platform/project_version.h"
#include "tests/batch/batch_fixtures.h"

namespace tesvon::testing {
namespace {

namespace fs = std::filesystem;

// The counts half of the load summary expected for a log from SampleLog::Make; the Jobs test
// checks only the "big.log: 3 文書" prefix for its enlarged log, because that log's line count
// differs.
const std::string kLoaded = "3 文書　10　行　読込ました";
// The offending text is appended to this exactly as it was given, so a refused width of "１０個" is
// expected back in full after the colon.
const std::string kWidthRefused = "--width needs a whole number from 1 to 32766, not: ";
// The English synopsis: it is the first line of --help and the second stderr line of every usage
// error when the locale is English.
const std::string kSynopsis =
    "usage: tesvon-batch [--asc | --desc] [--text] [--width TEXT] [-o DIR] [-j N] [--index FILE] "
    "[--force] [--prune] [-n] LOG|FOLDER...";

// The load summary line of a log given as `given`.
std::string Summary(const std::string& given, const std::string& counts = kLoaded) {
  // Uses the log name exactly as it was given, e.g. Summary("a.log") is "a.log: " + kLoaded,
  // whereas the created-file lines the tests expect use the Seen form of a relative name.
  return given + ": " + counts;
}

// Brackets each argument so that empty arguments and blanks stay visible in SCOPED_TRACE output;
// {"--asc", ""} becomes "[--asc][]".
std::string Joined(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& arg : args) text += "[" + arg + "]";
  return text;
}

// gtest builds this fixture anew for each test, so each test gets its own TempDir, and Run starts
// the tool with that folder as its working directory, so relative LOG names resolve inside it.
class BatchTool : public ::testing::Test {
 protected:
  std::string Folder() const { return dir_.path().string(); }
  // An absolute path inside the test folder, for reading and writing files from the test itself.
  std::string Path(std::string_view name) const { return dir_.File(name); }
  // The path the tool names for `name` given relative to its folder.
  std::string Seen(std::string_view name) const { return AsSeenFrom(Folder(), name); }

  // Writes the encoded bytes of a generated log and returns the model, so callers can compare
  // outputs with its ReverseText and Page.
  SampleLog WriteLog(std::string_view name, std::string_view tag = "A") {
    const SampleLog log = SampleLog::Make(tag);
    WriteFile(Path(name), log.Bytes());
    return log;
  }

  // Cases in one test reuse one log, so both exports must be cleared before each run; otherwise a
  // page left from an earlier case would break the FileExists checks of a later one. fs::remove
  // just returns false when the file is absent.
  void RemoveOutputs(std::string_view name) {
    fs::remove(Path(std::string(name) + ".htm"));
    fs::remove(Path(std::string(name) + ".R"));
  }

  // EXPECT rather than ASSERT, so the caller's own checks still report; when the tool was ended by
  // a signal its status means nothing.
  ProgramResult Run(const std::vector<std::string>& args, const RunOptions& options = {}) {
    ProgramResult result = RunBatch(args, Folder(), options);
    EXPECT_TRUE(result.exited) << "ended by signal " << result.signal;
    return result;
  }

 private:
  // Every path the tool prints or reads in these tests lies under this folder.
  TempDir dir_{kAwkwardFolder};
};

// Each export option writes one file and one stdout line; the order of the lines follows the first
// appearance of each option on the command line.
TEST_F(BatchTool, Exports_RunOnceEachInTheOrderFirstGiven) {
  const SampleLog log = WriteLog("forum.log");
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> suffixes;   // one reported file per export, in order
    std::optional<bool> pageDescending;  // the order of the page left behind
  };
  // A nullopt page order means no .htm may exist after the run, which holds only for --text alone.
  const Case cases[] = {
      {{"--asc"}, {".htm"}, false},
      {{"--desc"}, {".htm"}, true},
      {{"--text"}, {".R"}, std::nullopt},
      {{"--text", "--desc"}, {".R", ".htm"}, true},
      // A repeated option counts once, where it first stood.
      {{"--desc", "--text", "--desc"}, {".htm", ".R"}, true},
      {{"--text", "--asc", "--text", "--asc"}, {".R", ".htm"}, false},
  };
  // Computed once: every case converts the same relative name.
  const std::string seen = Seen("forum.log");
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.options));
    RemoveOutputs("forum.log");
    std::vector<std::string> args = c.options;
    args.push_back("forum.log");
    const ProgramResult result = Run(args);

    // A single LOG gives no tally line, so stdout is the summary followed by exactly one
    // created-file line per export.
    std::vector<std::string> want = {Summary("forum.log")};
    for (const std::string& suffix : c.suffixes) want.push_back(seen + suffix + "を作成しました");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.OutLines(), want);
    EXPECT_EQ(result.err, "");

    // .R is expected exactly when the case lists it, and must then equal the model's reversed text
    // byte for byte.
    if (std::find(c.suffixes.begin(), c.suffixes.end(), ".R") != c.suffixes.end())
      EXPECT_EQ(ReadFile(Path("forum.log.R")), log.ReverseText());
    else
      EXPECT_FALSE(FileExists(Path("forum.log.R")));

    if (!c.pageDescending) {
      EXPECT_FALSE(FileExists(Path("forum.log.htm")));
      continue;
    }
    const std::string page = ReadFile(Path("forum.log.htm"));
    // No --width is given here, so the model page is built at the default width of 50.
    EXPECT_EQ(page, log.Page(seen, *c.pageDescending, 50));
    // The sections follow the page's order on their own account.
    const auto first = page.find("<H4><A NAME = \"001\">");
    const auto last = page.find("<H4><A NAME = \"003\">");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(first > last, *c.pageDescending);
  }
}

// When --width is given more than once, the value given last is used, even after the LOG; every
// accepted value must yield the model page at that width.
TEST_F(BatchTool, Width_TakenFromTheLastWidthOptionForEveryPage) {
  const SampleLog log = WriteLog("forum.log");
  struct Case {
    std::vector<std::string> args;
    int width;
  };
  // The cases cover the default, a later --width=10 overriding an earlier 5, blanks around the
  // value after '=', and both bounds, 1 and 32766.
  const Case cases[] = {
      {{"--asc", "forum.log"}, 50},
      {{"--width", "10", "--asc", "forum.log"}, 10},
      {{"--width", "5", "--desc", "forum.log", "--width=10"}, 10},
      {{"--width= 7 ", "--asc", "forum.log"}, 7},
      {{"--width", "32766", "--desc", "forum.log"}, 32766},
      {{"--width", "1", "--asc", "forum.log"}, 1},
  };
  const std::string seen = Seen("forum.log");
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    const ProgramResult result = Run(c.args);
    EXPECT_EQ(result.status, 0) << result.err;
    // Each case holds exactly one of --asc and --desc, so the presence of --desc alone gives the
    // page order.
    const bool descending = std::find(c.args.begin(), c.args.end(), "--desc") != c.args.end();
    EXPECT_EQ(ReadFile(Path("forum.log.htm")), log.Page(seen, descending, c.width));
  }

  // Width 10 cuts the 25-character line into 10 + 10 + 5 characters.
  ASSERT_EQ(Run({"--width", "10", "--asc", "forum.log"}).status, 0);
  // Shift_JIS kana take two bytes each, so finding the three pieces joined by CR LF shows that the
  // breaks are counted in characters, not bytes.
  EXPECT_NE(ReadFile(Path("forum.log.htm"))
                .find(CrLf({Sjis("あいうえおかきくけこ<BR>"), Sjis("さしすせそたちつてと<BR>"),
                            Sjis("なにぬねの<BR>")})),
            std::string::npos);
}

// Logs are handled one after another, with all of a log's lines printed before the next log's, and
// a tally line closes a run of several.
TEST_F(BatchTool, SeveralLogs_EachLoadedAndConvertedInTurn) {
  fs::create_directory(Path("sub dir"));
  const SampleLog a = WriteLog("a.log", "A");
  const SampleLog b = WriteLog("sub dir/b & c.log", "B");
  const SampleLog c = WriteLog("ログ三.txt", "C");
  // Given as an absolute path, this log's name appears unchanged in its summary, its created-file
  // lines and its page title.
  const std::string absoluteC = Path("ログ三.txt");

  // --text stands before --asc, so each log reports its .R before its .htm.
  const ProgramResult result = Run({"--text", "--asc", "a.log", "sub dir/b & c.log", absoluteC});

  const std::string seenA = Seen("a.log");
  const std::string seenB = Seen("sub dir/b & c.log");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(
      result.OutLines(),
      (std::vector<std::string>{
          Summary("a.log"), seenA + ".Rを作成しました", seenA + ".htmを作成しました",
          Summary("sub dir/b & c.log"), seenB + ".Rを作成しました", seenB + ".htmを作成しました",
          Summary(absoluteC), absoluteC + ".Rを作成しました", absoluteC + ".htmを作成しました",
          "変換したログ 3 件、飛ばしたファイル 0 件、失敗 0 件"}));
  EXPECT_EQ(ReadFile(Path("a.log.R")), a.ReverseText());
  EXPECT_EQ(ReadFile(Path("sub dir/b & c.log.R")), b.ReverseText());
  EXPECT_EQ(ReadFile(Path("ログ三.txt.R")), c.ReverseText());
  EXPECT_EQ(ReadFile(Path("a.log.htm")), a.Page(seenA, false, 50));
  EXPECT_EQ(ReadFile(Path("sub dir/b & c.log.htm")), b.Page(seenB, false, 50));
  EXPECT_EQ(ReadFile(Path("ログ三.txt.htm")), c.Page(absoluteC, false, 50));
}

// Builds one file holding two SampleLogs, so document numbers repeat; the anchors must still keep
// the two months' sections apart.
TEST_F(BatchTool, JoinedLogs_EachEntryLinksToItsOwnSectionInBothOrders) {
  // Two months' logs saved as one: every number comes twice, and the second
  // month's documents are named apart from the first's.
  SampleLog joined = SampleLog::Make("A");
  const SampleLog second = SampleLog::Make("B");
  // The second log's preamble is appended to the first log's last document, so once joined its
  // lines become that document's body.
  joined.documents.back().insert(joined.documents.back().end(), second.preamble.begin(),
                                 second.preamble.end());
  joined.documents.insert(joined.documents.end(), second.documents.begin(), second.documents.end());
  // Band colours are extended as well, so the model page has colours for the second month's
  // documents too.
  joined.bandColours.insert(joined.bandColours.end(), second.bandColours.begin(),
                            second.bandColours.end());
  WriteFile(Path("joined.log"), joined.Bytes());

  // Checked in both orders because the anchors and links must match whichever order the sections
  // are written in.
  for (const bool descending : {false, true}) {
    SCOPED_TRACE(descending ? "descending" : "ascending");
    const ProgramResult result = Run({descending ? "--desc" : "--asc", "joined.log"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::string page = ReadFile(Path("joined.log.htm"));
    EXPECT_EQ(page, joined.Page(Seen("joined.log"), descending, 50));
    // The "-2" suffix marks the second occurrence of a number: the entry for the second 001 must
    // link to #001-2 and carry its own 00001-2 anchor.
    EXPECT_NE(page.find("<A HREF = \"#001-2\">001</A><A NAME =\"00001-2\"></A>"),
              std::string::npos);
    EXPECT_NE(page.find("<H4><A NAME = \"003-2\">"), std::string::npos);
    EXPECT_NE(page.find("<A HREF = \"#00002-2\">"), std::string::npos);
  }
}

// An empty log still gets a summary with zero counts, then fails with one stderr line and no
// outputs; the other logs are still converted and the exit status becomes 1.
TEST_F(BatchTool, EmptyLog_OneFailureNamingItNothingWrittenExitOne) {
  WriteLog("one.log", "1");
  // A zero-byte file, unlike a missing one, is opened and counted before it is refused.
  WriteFile(Path("empty.log"), "");
  WriteLog("two.log", "2");

  const ProgramResult result = Run({"--asc", "--text", "one.log", "empty.log", "two.log"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.ErrLines(),
            std::vector<std::string>{"tesvon-batch: empty.log: ファイルが読み込まれていません。"});
  // The order is .htm then .R because --asc precedes --text on this command line.
  EXPECT_EQ(result.OutLines(),
            (std::vector<std::string>{Summary("one.log"), Seen("one.log") + ".htmを作成しました",
                                      Seen("one.log") + ".Rを作成しました",
                                      Summary("empty.log", "0 文書　0　行　読込ました"),
                                      Summary("two.log"), Seen("two.log") + ".htmを作成しました",
                                      Seen("two.log") + ".Rを作成しました",
                                      "変換したログ 2 件、飛ばしたファイル 0 件、失敗 1 件"}));
  EXPECT_FALSE(FileExists(Path("empty.log.htm")));
  EXPECT_FALSE(FileExists(Path("empty.log.R")));
  EXPECT_TRUE(FileExists(Path("two.log.R")));
}

// A missing log prints no summary line at all, only a stderr line naming its Seen path, and is
// counted as one failure.
TEST_F(BatchTool, MissingLog_ReportedOnStderrOthersConvertedPreviousNotRewritten) {
  const SampleLog one = WriteLog("one.log", "1");
  const SampleLog two = WriteLog("two.log", "2");

  const ProgramResult result = Run({"--asc", "--text", "one.log", "無い ログ.log", "two.log"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.OutLines(),
            (std::vector<std::string>{Summary("one.log"), Seen("one.log") + ".htmを作成しました",
                                      Seen("one.log") + ".Rを作成しました", Summary("two.log"),
                                      Seen("two.log") + ".htmを作成しました",
                                      Seen("two.log") + ".Rを作成しました",
                                      "変換したログ 2 件、飛ばしたファイル 0 件、失敗 1 件"}));
  EXPECT_EQ(result.ErrLines(),
            (std::vector<std::string>{
                "tesvon-batch: " + Seen("無い ログ.log") +
                "を読み込めませんでした。ファイルまたはフォルダが見つかりません。"}));
  EXPECT_EQ(ReadFile(Path("one.log.R")), one.ReverseText());
  EXPECT_EQ(ReadFile(Path("two.log.R")), two.ReverseText());
  EXPECT_FALSE(FileExists(Path("無い ログ.log.htm")));
  EXPECT_FALSE(FileExists(Path("無い ログ.log.R")));
}

// A folder standing where the .R must go makes that one export fail, while the page is still
// written and the run finishes with status 1.
TEST_F(BatchTool, OutputNotWritable_ReportedOnStderrAndTheRunGoesOn) {
  WriteLog("forum.log");
  // The folder blocks the .R that --text asks for first; the .htm is still reported as created
  // afterwards.
  fs::create_directory(Path("forum.log.R"));

  const ProgramResult result = Run({"--text", "--asc", "forum.log"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(
      result.OutLines(),
      (std::vector<std::string>{Summary("forum.log"), Seen("forum.log") + ".htmを作成しました"}));
  EXPECT_EQ(result.ErrLines(),
            (std::vector<std::string>{"tesvon-batch: " + Seen("forum.log") +
                                      ".Rを作成できませんでした。指定した名前はフォルダです。"}));
  // The blocking folder must be left in place and stay empty, so nothing was written into it.
  EXPECT_TRUE(fs::is_directory(Path("forum.log.R")));
  EXPECT_TRUE(fs::is_empty(Path("forum.log.R")));
}

// Names keep the links as given: output goes beside the link file through the linked folder, not
// beside the file the link resolves to.
TEST_F(BatchTool, LinkInLogPath_KeptAsGivenInNamesAndOutputs) {
  fs::create_directory(Path("real dir"));
  const SampleLog log = WriteLog("real dir/real.log");
  // The link targets are relative, so they resolve from the folder that holds each link.
  fs::create_directory_symlink("real dir", Path("link dir"));
  fs::create_symlink("real.log", Path("real dir/link.log"));

  // No tally line is expected, since only one LOG is given.
  const ProgramResult result = Run({"--text", "link dir/link.log"});

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.OutLines(),
            (std::vector<std::string>{Summary("link dir/link.log"),
                                      Seen("link dir/link.log") + ".Rを作成しました"}));
  EXPECT_EQ(ReadFile(Path("real dir/link.log.R")), log.ReverseText());
  EXPECT_FALSE(FileExists(Path("real dir/real.log.R")));
}

// With no current folder, a relative LOG cannot be read, but an absolute one is still converted.
TEST_F(BatchTool, CurrentFolderGone_RelativeLogReportedAbsoluteOneConverted) {
  const SampleLog log = WriteLog("forum.log");
  fs::create_directory(Path("gone"));
  // The shell enters the folder, removes it and becomes the tool, so the tool
  // starts in a folder that no longer exists.
  const ProgramResult result =
      RunProgram("/bin/sh",
                 {"-c", "cd gone && rmdir ../gone && exec \"$0\" --text a.log \"$1\"",
                  TESVON_BATCH_PROGRAM, Path("forum.log")},
                 Folder());

  // RunProgram is called directly here, so the signal check Run normally makes is done here, as an
  // ASSERT.
  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.status, 1);
  // The message names a.log exactly as it was given, where the other tests expect the Seen form.
  EXPECT_EQ(
      result.ErrLines(),
      std::vector<std::string>{
          "tesvon-batch: a.logを読み込めませんでした。ファイルまたはフォルダが見つかりません。"});
  EXPECT_EQ(
      result.OutLines(),
      (std::vector<std::string>{Summary(Path("forum.log")), Path("forum.log") + ".Rを作成しました",
                                "変換したログ 1 件、飛ばしたファイル 0 件、失敗 1 件"}));
  EXPECT_EQ(ReadFile(Path("forum.log.R")), log.ReverseText());
}

// Every refused command line exits with 2, writes nothing to stdout, prints the reason, the
// synopsis and a hint on stderr, and leaves the folder unchanged.
TEST_F(BatchTool, UsageError_ExitsTwoWithReasonAndShortUsageAndTouchesNothing) {
  WriteLog("forum.log");
  fs::create_directories(Path("a"));
  fs::create_directories(Path("b"));
  fs::create_directories(Path("out"));
  WriteLog("a/x.log");
  WriteLog("b/x.log");
  // One log by other names: a hard link, a link, a linked folder.
  fs::create_hard_link(Path("forum.log"), Path("hard.log"));
  fs::create_symlink("forum.log", Path("soft.log"));
  fs::create_directory_symlink("a", Path("linked"));
  // A link to a path that does not exist, used as an -o target that can never become a folder.
  fs::create_symlink("nowhere", Path("dangling"));
  // Two logs' earlier pages, one file under two names.
  WriteFile(Path("a/x.log.htm"), "earlier page\r\n");
  // One file reachable as the earlier page of both a/x.log and b/x.log.
  fs::create_hard_link(Path("a/x.log.htm"), Path("b/x.log.htm"));
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  // Built by a lambda that is called at once, so the width cases can be added in a loop while the
  // list stays const.
  const std::vector<Case> cases = [] {
    std::vector<Case> list = {
        {{}, "no LOG given"},
        {{"--asc", "--text"}, "no LOG given"},
        {{"--asc", "--"}, "no LOG given"},
        {{"forum.log"}, "no export option given (--asc, --desc or --text)"},
        {{"--width", "10", "forum.log", "-j", "2"},
         "no export option given (--asc, --desc or --text)"},
        {{"--asc", "--desc", "forum.log"}, "--asc and --desc both write LOG.htm; give one of them"},
        {{"--bogus", "forum.log"}, "unknown option: --bogus"},
        // Nothing runs before the whole command line is read.
        {{"--asc", "forum.log", "-q"}, "unknown option: -q"},
        {{"--asc", "forum.log", "--ASC"}, "unknown option: --ASC"},
        {{"--widths=3", "--asc", "forum.log"}, "unknown option: --widths=3"},
        {{"--text", "forum.log", "--width"}, "--width needs a value"},
        {{"--text", "forum.log", "-o"}, "-o needs a value"},
        {{"--text", "forum.log", "--output-dir"}, "--output-dir needs a value"},
        {{"--text", "forum.log", "-j"}, "-j needs a value"},
        {{"--text", "forum.log", "--jobs"}, "--jobs needs a value"},
        {{"--text", "forum.log", ""}, "empty LOG name"},
        {{"--text", "-j", "0", "forum.log"}, "-j needs a whole number from 1 up, not: 0"},
        {{"--text", "-jx", "forum.log"}, "-j needs a whole number from 1 up, not: x"},
        {{"--text", "--jobs=-1", "forum.log"}, "-j needs a whole number from 1 up, not: -1"},
        {{"--text", "--jobs", "2.5", "forum.log"}, "-j needs a whole number from 1 up, not: 2.5"},
        {{"--text", "-j", "99999999999", "forum.log"},
         "-j needs a whole number from 1 up, not: 99999999999"},
        {{"--text", "--output-dir=forum.log", "forum.log"}, "-o: not a folder: forum.log"},
        // Paths that can never be made a folder: below a file, a link that
        // leads nowhere.
        {{"--text", "-o", "forum.log/out", "forum.log"}, "-o: not a folder: forum.log/out"},
        {{"--text", "-o", "a/x.log/new/out", "a"}, "-o: not a folder: a/x.log/new/out"},
        {{"--text", "-o", "dangling", "forum.log"}, "-o: not a folder: dangling"},
        {{"--text", "-o", "out", "a/x.log", "forum.log", "b/x.log"},
         "-o: two LOGs would write the same files: a/x.log and b/x.log"},
        {{"--text", "-oout", "forum.log", "./forum.log"},
         "-o: two LOGs would write the same files: forum.log and ./forum.log"},
        // Folders are scanned first: their logs take part in every check,
        // and a DIR still to be made is not made for a refused run.
        {{"--text", "-o", "new/out", "a", "b"},
         "-o: two LOGs would write the same files: a/x.log and b/x.log"},
        {{"--text", "-o", "new/out", "a", "a/x.log"},
         "-o: two LOGs would write the same files: a/x.log and a/x.log"},
        {{"--text", "a", "a/x.log"}, "one file given twice as LOG: a/x.log and a/x.log"},
        // The index is one more output of the run.
        {{"--text", "--index", "forum.log", "forum.log"},
         "--index would replace one of the LOGs: forum.log"},
        {{"--text", "--index=a/x.log", "a"}, "--index would replace one of the LOGs: a/x.log"},
        {{"--text", "--index", "forum.log.R", "forum.log"},
         "--index would replace an output of the run: forum.log.R"},
        {{"--asc", "-o", "new", "--index", "new/sub/../x.log.htm", "a"},
         "--index would replace an output of the run: new/x.log.htm"},
        {{"--text", "forum.log", "--index"}, "--index needs a value"},
        {{"--text", "forum.log", "--index="}, "--index needs a value"},
        {{"--asc", "linked", "a"}, "one file given twice as LOG: linked/x.log and a/x.log"},

        // The second log's reverse text would replace the first... log.
        {{"--text", "forum.log.R", "forum.log"},
         "an output would replace one of the LOGs: forum.log.R"},
        {{"--asc", "-o", ".", "a/x.log", "x.log.htm"},
         "an output would replace one of the LOGs: x.log.htm"},
        {{"--desc", "forum.log.htm", "forum.log"},
         "an output would replace one of the LOGs: forum.log.htm"},
        {{"--desc", "a/x.log", "b/x.log"},
         "two LOGs would write the same file: a/x.log.htm and b/x.log.htm"},
        // Files are told apart by what they are, however they are named.
        {{"--text", "forum.log", "forum.log"},
         "one file given twice as LOG: forum.log and forum.log"},
        {{"--asc", "forum.log", "./forum.log"},
         "one file given twice as LOG: forum.log and ./forum.log"},
        {{"--text", "hard.log", "forum.log"},
         "one file given twice as LOG: hard.log and forum.log"},
        {{"--text", "forum.log", "soft.log"},
         "one file given twice as LOG: forum.log and soft.log"},
        {{"--asc", "linked/x.log", "b/x.log", "a/x.log"},
         "one file given twice as LOG: linked/x.log and a/x.log"},
        {{"--asc", "-o", "linked", "forum.log", "a/forum.log.htm"},
         "an output would replace one of the LOGs: a/forum.log.htm"},
        {{"--text", "-o", "linked/", "forum.log", "a/../a/forum.log.R"},
         "an output would replace one of the LOGs: a/../a/forum.log.R"},
    };
    // Widths the page refuses are refused before anything is read.
    for (const char* width : {"0", "32767", "abc", "", "-5", "1 2", "１０個"}) {
      // Each refused width is tried as a separate argument before the LOG, and again in the
      // --width= form after the LOG.
      list.push_back({{"--width", width, "--text", "forum.log"}, kWidthRefused + width});
      list.push_back(
          {{"--asc", "forum.log", std::string("--width=") + width}, kWidthRefused + width});
    }
    return list;
  }();
  // Taken once, before any case runs; each refused run is compared against it, so a file created,
  // changed or removed by any case shows up.
  const auto before = Snapshot(Folder());
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.args));
    // The cases share one folder, so a case that wrote anything would also change what later cases
    // start from.
    const ProgramResult result = Run(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.ErrLines(),
              (std::vector<std::string>{"tesvon-batch: " + c.reason, kSynopsis,
                                        "Try 'tesvon-batch --help' for more information."}));
    EXPECT_EQ(Snapshot(Folder()), before);
  }
}

// --version and --help print their text, exit with 0 and convert nothing, whatever else stands on
// the command line.
TEST_F(BatchTool, HelpAndVersion_PrintAndExitZeroWithoutConverting) {
  WriteLog("forum.log");

  const ProgramResult version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tesvon-batch " + std::string(platform::ProjectVersion) + "\n");
  EXPECT_EQ(version.err, "");
  // Guards the comparison above from passing on an empty version string.
  EXPECT_NE(std::string(platform::ProjectVersion), "");

  // --help wins over the export option and LOG before it and over the unknown option after it.
  const ProgramResult help = Run({"--asc", "forum.log", "--help", "--bogus"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  const std::vector<std::string> lines = help.OutLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), kSynopsis);
  // The options as the manual page gives them, between the help's own texts.
  EXPECT_EQ(help.out, std::string(kSynopsis) + "\n" + std::string(batch::texts::HelpIntro) +
                          std::string(batch::help::EnglishOptions) +
                          std::string(batch::texts::HelpClosing));
  // Each option entry must begin a line indented by two blanks, so the table stays aligned.
  for (const char* option :
       {"--asc           Write", "--desc          Write", "--text          Write",
        "--width TEXT, --width=TEXT\n", "-o DIR, --output-dir DIR\n", "-j N, --jobs N  Convert",
        "-h, --help      Print", "-V, --version   Print", "--              End"})
    EXPECT_NE(help.out.find(std::string("\n  ") + option), std::string::npos) << option;
  // --help was given with --asc and a LOG, yet no page may be written.
  EXPECT_FALSE(FileExists(Path("forum.log.htm")));
}

// Help and usage errors follow the locale, while the messages of a real conversion are Japanese
// under every locale.
TEST_F(BatchTool, HelpAndUsageErrors_InTheUsersLanguage_RunMessagesStayJapanese) {
  WriteLog("forum.log");
  RunOptions japanese;
  japanese.lang = "ja_JP.UTF-8";
  RunOptions english;
  english.lang = "C.UTF-8";

  // -h and -V do what --help and --version do.
  const ProgramResult help = Run({"-h"}, japanese);
  EXPECT_EQ(help.status, 0);
  ASSERT_FALSE(help.OutLines().empty());
  // The Japanese synopsis names the same options as kSynopsis, with Japanese words for the
  // operands.
  EXPECT_EQ(help.OutLines().front(),
            "使い方: tesvon-batch [--asc | --desc] [--text] [--width 文字数] [-o フォルダ] [-j N] "
            "[--index ファイル] [--force] [--prune] [-n] ログ|フォルダ...");
  EXPECT_NE(help.out.find("\nオプション:\n" + std::string(batch::help::JapaneseOptions) +
                          "\nフォルダを指定すると"),
            std::string::npos);
  EXPECT_NE(help.out.find("\n\n標準出力: "), std::string::npos);
  EXPECT_NE(help.out.find("\n  -h, --help      オプションの要約を表示して終了します。\n"),
            std::string::npos);
  EXPECT_NE(help.out.find("終了ステータス"), std::string::npos);
  // -h and --help must print the same text under one locale.
  EXPECT_EQ(Run({"-h"}, english).out, Run({"--help"}, english).out);
  EXPECT_EQ(Run({"-h"}, english).OutLines().front(), kSynopsis);
  // The version line is the same under both locales.
  EXPECT_EQ(Run({"-V"}, japanese).out, Run({"--version"}, english).out);

  const ProgramResult refusedJa = Run({"--bogus", "forum.log"}, japanese);
  EXPECT_EQ(refusedJa.status, 2);
  // A Japanese usage error repeats the Japanese synopsis, taken here from the first line of the
  // Japanese help.
  EXPECT_EQ(refusedJa.ErrLines(),
            (std::vector<std::string>{"tesvon-batch: 知らないオプションです: --bogus",
                                      help.OutLines().front(),
                                      "詳しくは 'tesvon-batch --help' を実行してください。"}));
  const ProgramResult refusedEn = Run({"--bogus", "forum.log"}, english);
  EXPECT_EQ(refusedEn.status, 2);
  EXPECT_EQ(refusedEn.ErrLines(),
            (std::vector<std::string>{"tesvon-batch: unknown option: --bogus", kSynopsis,
                                      "Try 'tesvon-batch --help' for more information."}));

  // The language is the first of LC_ALL, LC_MESSAGES and LANG that is set,
  // for every reason a command line is refused.
  const struct {
    std::vector<std::string> args;
    std::string english, japanese;
  } refusals[] = {
      {{"--bogus", "forum.log"},
       "tesvon-batch: unknown option: --bogus",
       "tesvon-batch: 知らないオプションです: --bogus"},
      {{"--text", "--width", "0", "forum.log"},
       "tesvon-batch: --width needs a whole number from 1 to 32766, not: 0",
       "tesvon-batch: --width には 1 から 32766 までの整数（１行の文字数）を指定してください。"
       "指定された値: 0"},
  };
  // The first non-empty variable among LC_ALL, LC_MESSAGES and LANG decides; in the third row an
  // empty LC_ALL is passed over, so LC_MESSAGES picks Japanese.
  const struct {
    std::string lcAll, lcMessages, lang;
    bool japanese;
  } locales[] = {
      {"C.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", false},
      {"ja_JP.UTF-8", "C.UTF-8", "C.UTF-8", true},
      {"", "ja_JP.UTF-8", "C.UTF-8", true},
      {"", "C.UTF-8", "ja_JP.UTF-8", false},
  };
  for (const auto& locale : locales) {
    SCOPED_TRACE("LC_ALL=" + locale.lcAll + " LC_MESSAGES=" + locale.lcMessages +
                 " LANG=" + locale.lang);
    RunOptions options;
    options.lcAll = locale.lcAll;
    options.lcMessages = locale.lcMessages;
    options.lang = locale.lang;
    for (const auto& refusal : refusals) {
      SCOPED_TRACE(Joined(refusal.args));
      // Only the reason line is compared here; the synopsis and hint lines are covered above.
      EXPECT_EQ(Run(refusal.args, options).ErrLines().at(0),
                locale.japanese ? refusal.japanese : refusal.english);
    }
  }

  // What the run did is the product's Japanese under every locale.
  for (const RunOptions& options : {japanese, english}) {
    // One readable log and one missing log give three stdout lines (summary, created file, tally)
    // and exactly one stderr line.
    const ProgramResult run = Run({"--text", "forum.log", "missing.log"}, options);
    EXPECT_EQ(run.status, 1);
    ASSERT_EQ(run.OutLines().size(), 3u);
    EXPECT_NE(run.OutLines()[0].find("読込ました"), std::string::npos);
    EXPECT_NE(run.OutLines()[1].find("を作成しました"), std::string::npos);
    EXPECT_EQ(run.OutLines()[2], "変換したログ 1 件、飛ばしたファイル 0 件、失敗 1 件");
    ASSERT_EQ(run.ErrLines().size(), 1u);
    EXPECT_TRUE(run.ErrLines()[0].starts_with("tesvon-batch: ")) << run.err;
  }
}

// With -o, outputs go into DIR under each log's file name, while messages and page titles still
// name the log by the path it was given.
TEST_F(BatchTool, OutputDir_NamedAfterEachLogTitlesAndMessagesKeepTheLogsPath) {
  fs::create_directories(Path("logs/old"));
  fs::create_directories(Path("out dir"));
  const SampleLog a = WriteLog("logs/a.log", "A");
  const SampleLog b = WriteLog("logs/old/b.log", "B");
  const std::string absoluteB = Path("logs/old/b.log");

  // A relative DIR and an absolute DIR with a trailing slash must both yield the same Seen("out
  // dir") + "/" names, so the trailing slash is not doubled.
  for (const std::string& dir : {std::string("out dir"), Path("out dir") + "/"}) {
    SCOPED_TRACE(dir);
    // The output folder is recreated for each form, so files left by the first pass cannot satisfy
    // the second.
    fs::remove_all(Path("out dir"));
    fs::create_directory(Path("out dir"));
    const ProgramResult result = Run({"--text", "--desc", "-o", dir, "logs/a.log", absoluteB});

    const std::string out = Seen("out dir");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(
        result.OutLines(),
        (std::vector<std::string>{Summary("logs/a.log"), out + "/a.log.Rを作成しました",
                                  out + "/a.log.htmを作成しました", Summary(absoluteB),
                                  out + "/b.log.Rを作成しました", out + "/b.log.htmを作成しました",
                                  "変換したログ 2 件、飛ばしたファイル 0 件、失敗 0 件"}));
    EXPECT_EQ(ReadFile(Path("out dir/a.log.R")), a.ReverseText());
    EXPECT_EQ(ReadFile(Path("out dir/b.log.R")), b.ReverseText());
    // The page is the one written beside the log: its title names the log.
    EXPECT_EQ(ReadFile(Path("out dir/a.log.htm")), a.Page(Seen("logs/a.log"), true, 50));
    EXPECT_EQ(ReadFile(Path("out dir/b.log.htm")), b.Page(absoluteB, true, 50));
    // Nothing may be written beside the logs when -o is given.
    EXPECT_FALSE(FileExists(Path("logs/a.log.htm")));
    EXPECT_FALSE(FileExists(Path("logs/a.log.R")));
    EXPECT_FALSE(FileExists(Path("logs/old/b.log.R")));
  }
}

// Running several jobs must not change stdout, stderr, the exit status or the files written:
// output stays in the order the logs were given even when later logs finish first.
TEST_F(BatchTool, Jobs_SameStreamsAndFilesAsOneJobOverADozenLogs) {
  // The first log is large, so later ones finish before it when several
  // run at once; some logs fail in each of the ways a log can.
  std::vector<std::string> logs;
  {
    // 200,000 extra lines in one document make this log by far the slowest, so with -j the other
    // logs finish before it.
    SampleLog big = SampleLog::Make("big");
    for (int i = 0; i < 200'000; ++i)
      big.documents[1].push_back(Sjis("長い本文の行 ") + std::to_string(i));
    WriteFile(Path("big.log"), big.Bytes());
    logs.push_back("big.log");
  }
  // Of these 11 entries, number 3 is never written, 5 is empty, 8 holds text with no documents,
  // and the rest are normal logs; 12 LOGs in all with big.log.
  for (int i = 1; i <= 11; ++i) {
    const std::string name = "log " + std::to_string(i) + ".log";
    if (i == 3) {
      logs.push_back("missing.log");
    } else if (i == 5) {
      WriteFile(Path("empty.log"), "");
      logs.push_back("empty.log");
    } else if (i == 8) {
      WriteFile(Path("memo.log"), CrLf({Sjis("メモ"), Sjis("文書ではない")}));
      logs.push_back("memo.log");
    } else {
      WriteLog(name, std::to_string(i));
      logs.push_back(name);
    }
  }
  // A log whose page cannot be written.
  fs::create_directory(Path("log 10.log.htm"));

  // Collects only regular .htm and .R files, so the folder standing in for log 10's page is not
  // counted as an output.
  auto outputs = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(Folder())) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && (name.ends_with(".htm") || name.ends_with(".R")))
        files[name] = ReadFile(entry.path().string());
    }
    return files;
  };
  // Leaves log 10's .htm folder in place, so every run fails on it in the same way.
  auto removeOutputs = [&] {
    for (const std::string& log : logs) {
      fs::remove(Path(log + ".R"));
      if (log != "log 10.log") fs::remove(Path(log + ".htm"));
    }
  };

  // A width of 20 makes the long log's pages split too, so every page is built at a width other
  // than the default.
  std::vector<std::string> args = {"--asc", "--text", "--width", "20"};
  args.insert(args.end(), logs.begin(), logs.end());
  removeOutputs();
  const ProgramResult one = Run(args);
  const auto oneFiles = outputs();

  // One job: each log's lines together, in the order given.
  EXPECT_EQ(one.status, 1);
  const std::vector<std::string> outLines = one.OutLines();
  ASSERT_FALSE(outLines.empty());
  EXPECT_TRUE(outLines.front().starts_with("big.log: 3 文書")) << outLines.front();
  // 12 LOGs: the four failures are missing.log, empty.log, memo.log and log 10, so 8 are counted
  // as converted, and log 10 is not among them even though its .R is written.
  EXPECT_EQ(outLines.back(), "変換したログ 8 件、飛ばしたファイル 0 件、失敗 4 件");
  EXPECT_EQ(one.ErrLines(),
            (std::vector<std::string>{
                "tesvon-batch: " + Seen("missing.log") +
                    "を読み込めませんでした。ファイルまたはフォルダが見つかりません。",
                "tesvon-batch: empty.log: ファイルが読み込まれていません。",
                "tesvon-batch: memo.log: Shift_JIS、UTF-8、EUC-JP "
                "のいずれで読んでも文書が見つかりませんでした。出力は作りませんでした。",
                "tesvon-batch: " + Seen("log 10.log") +
                    ".htmを作成できませんでした。指定した名前はフォルダです。"}));
  // Nine logs can be read, giving 18 files, less log 10's blocked page: 17.
  EXPECT_EQ(oneFiles.size(), 2u * 9 - 1);

  // With 2 and with 8 jobs, stdout and stderr must match the one-job run byte for byte, and the
  // files must match name for name and content for content.
  for (const char* jobs : {"2", "8"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    removeOutputs();
    std::vector<std::string> withJobs = {"-j", jobs};
    withJobs.insert(withJobs.end(), args.begin(), args.end());
    const ProgramResult many = Run(withJobs);
    EXPECT_EQ(many.status, one.status);
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.err, one.err);
    EXPECT_TRUE(outputs() == oneFiles);
  }
}

}  // namespace
}  // namespace tesvon::testing
