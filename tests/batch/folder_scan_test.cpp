// tesvon-batch given FOLDERs: which files below them are tried, in which
// order, where -o puts their outputs, and how a run of many files ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/log_scan.h"
#include "platform/code_page.h"
#include "tests/batch/batch_fixtures.h"
#include "text/text.h"

namespace tesvon::testing {
namespace {

namespace fs = std::filesystem;

const std::string kLoaded = "3 文書　10　行　読込ました";
const std::string kUtf16Refused =
    "を読み込めませんでした。UTF-16 で保存されたファイルです。Shift_JIS か UTF-8 "
    "で保存し直してください。";
const std::string kNoHeaderMatched =
    ": 「検索キー」で始まる行はありますが、見出し行の形に合う行がないため、文書が見つかりませんで"
    "した。出力は作りませんでした。";

std::string Count(int converted, int skipped, int failed) {
  return batch::CountText({.converted = converted, .skipped = skipped, .failed = failed});
}

TEST(LogScanRules, OutputsAndBinaryStartsAreToldByName) {
  const batch::NamesByKey names =
      batch::KeyedNames({"a.log", "a.log.R", "a.log.htm", "b.htm", "c.R.R", "c.R", "d"});
  struct Case {
    std::string name;
    bool output;
  };
  for (const Case& c : std::vector<Case>{{"a.log", false},
                                         {"a.log.R", true},
                                         {"a.log.htm", true},
                                         {"b.htm", false},  // no "b" beside it
                                         {"c.R.R", true},
                                         {"c.R", false},  // no "c"
                                         {".htm", false},
                                         // A one-character name has outputs too.
                                         {"d.htm", true},
                                         {"d.R", true}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(batch::IsOutputOf(c.name, names), c.output);
  }
  EXPECT_FALSE(batch::LooksBinary("text\r\nonly"));
  EXPECT_TRUE(batch::LooksBinary(std::string("PNG\0", 4)));
  // Only the start is judged, as git and grep judge.
  EXPECT_FALSE(batch::LooksBinary(std::string(8000, 'x') + '\0'));
  EXPECT_TRUE(batch::LooksBinary(std::string(7999, 'x') + '\0'));
}

// UTF-8 text as UTF-16 (little-endian unless `bigEndian`), with its byte
// order mark when `mark`: as Notepad saves "Unicode".
std::string Utf16(std::string_view utf8, bool mark = true, bool bigEndian = false) {
  std::string out;
  auto unit = [&](unsigned value) {
    const char high = static_cast<char>(value >> 8), low = static_cast<char>(value & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  };
  if (mark) unit(0xFEFF);
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : 3;  // no character past U+FFFF here
    unsigned value = length == 1 ? byte : length == 2 ? byte & 0x1F : byte & 0x0F;
    for (int k = 1; k < length; ++k) value = (value << 6) | (utf8[i + k] & 0x3F);
    unit(value);
    i += length;
  }
  return out;
}

// A small log in UTF-8: a preamble line and two documents.
const std::string kUtf8Log =
    "前書き\r\n001   ABC 1234 567/89  00120 最初の話題\r\n検索キー：はじめ\r\n本文\r\n"
    "002   ABC 1234 512/31  00345 二番目\r\n検索キー：\r\n";

class FolderRun : public ::testing::Test {
 public:
  // Public for the cases' tree builders.
  std::string Path(std::string_view name) const { return dir_.File(name); }
  std::string Seen(std::string_view name) const { return AsSeenFrom(dir_.path().string(), name); }

  void Log(const std::string& name, std::string_view tag = "A") {
    fs::create_directories(fs::path(Path(name)).parent_path());
    WriteFile(Path(name), SampleLog::Make(tag).Bytes());
  }
  void File(const std::string& name, std::string_view bytes) {
    fs::create_directories(fs::path(Path(name)).parent_path());
    WriteFile(Path(name), bytes);
  }

  ProgramResult Run(const std::vector<std::string>& args, const RunOptions& options = {}) {
    ProgramResult result = RunBatch(args, dir_.path().string(), options);
    EXPECT_TRUE(result.exited) << "ended by signal " << result.signal;
    return result;
  }

  // The lines a log converted with --text gives.
  std::vector<std::string> Converted(const std::string& given) const {
    return {given + ": " + kLoaded, Seen(given) + ".Rを作成しました"};
  }
  static std::string Skipped(const std::string& given) {
    return given + ": 文書がないため、ログではないとして飛ばしました";
  }

 private:
  TempDir dir_{kAwkwardFolder};
};

TEST_F(FolderRun, TreeShapes_TheFilesTriedTheirOrderAndWhatIsPassedOver) {
  // The bytes of a memo: lines, but no header line with its search key.
  const std::string memo = CrLf({Sjis("買い物"), Sjis("検索しない")});
  struct Case {
    std::string name;
    std::function<void(FolderRun&)> make;  // below "tree"
    std::vector<std::string> out;          // stdout, count excluded
    std::vector<std::string> err;
    std::vector<std::string> count;  // the count line, when more than one file was tried
    int status;
  };
  const std::vector<Case> cases = {
      {"nested folders, in the byte order of the paths below the folder",
       [](FolderRun& t) {
         t.Log("tree/b.log");
         t.Log("tree/a/z.log");
         t.Log("tree/a/b/c.log");
         t.Log("tree/a-b.log");
         t.Log("tree/会議室/1999.log");
       },
       {},
       {},
       {Count(5, 0, 0)},
       0},
      {"hidden files and folders",
       [](FolderRun& t) {
         t.Log("tree/.hidden.log");
         t.Log("tree/.old/x.log");
         t.Log("tree/sub/.y.log");
         t.Log("tree/v.log");
       },
       {},
       {},
       {},
       0},
      {"a link to a file is followed, a link to a folder and a loop are not entered",
       [](FolderRun& t) {
         t.Log("outside/linked.log");
         t.Log("elsewhere/x.log");
         t.Log("tree/sub/w.log");
         fs::create_symlink("../outside/linked.log", t.Path("tree/link.log"));
         fs::create_directory_symlink("../elsewhere", t.Path("tree/folder link"));
         fs::create_directory_symlink("..", t.Path("tree/sub/loop"));
         fs::create_symlink("nowhere.log", t.Path("tree/dangling.log"));
       },
       {},
       {},
       {Count(2, 0, 0)},
       0},
      {"outputs of an earlier run beside their logs",
       [](FolderRun& t) {
         t.Log("tree/x.log");
         t.File("tree/x.log.htm", "<HTML>old</HTML>\r\n");
         t.File("tree/x.log.R", "old\r\n");
         // No "y" beside it: a text like any other, which holds no document.
         t.File("tree/y.htm", "<HTML>\r\n");
       },
       {},
       {},
       {Count(1, 1, 0)},
       0},
      {"editors' backups beside a log",
       [](FolderRun& t) {
         t.Log("tree/v.log");
         t.Log("tree/v.log~");
         t.Log("tree/#v.log#");
         t.Log("tree/sub~/w.log");
       },
       {},
       {},
       {},
       0},
      {"NAME.htm and NAME.R are outputs beside a log NAME, logs beside a picture or a memo",
       [memo](FolderRun& t) {
         t.Log("tree/a");
         t.File("tree/a.htm", "<HTML>old</HTML>\r\n");
         t.File("tree/pic", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
         t.Log("tree/pic.R");
         t.File("tree/memo.txt", memo);
         t.Log("tree/memo.txt.htm");
       },
       {},
       {},
       {Count(3, 1, 0)},
       0},
      {"a log saved as UTF-16 fails, other UTF-16 text is passed over",
       [](FolderRun& t) {
         t.Log("tree/m.log");
         t.File("tree/u16.log", Utf16(kUtf8Log));
         t.File("tree/u16be.log", Utf16(kUtf8Log, true, true));
         t.File("tree/bare16.log", Utf16(kUtf8Log, false));
         t.File("tree/desktop.ini", Utf16("[.ShellClassInfo]\r\nIconResource=x.ico,0\r\n"));
       },
       {},
       {"tesvon-batch: " + Seen("tree/bare16.log") + kUtf16Refused,
        "tesvon-batch: " + Seen("tree/u16.log") + kUtf16Refused,
        "tesvon-batch: " + Seen("tree/u16be.log") + kUtf16Refused},
       {Count(1, 0, 3)},
       1},
      {"a log whose header lines an editor broke fails, a memo is passed over",
       [memo](FolderRun& t) {
         t.Log("tree/m.log");
         t.File("tree/memo.txt", memo);
         // The full-width colon lost after 検索キー, in each encoding.
         t.File("tree/broken.log",
                CrLf({HeaderLine("001", "  0012", "題"), Sjis("検索キー"), "x"}));
         t.File("tree/broken8.log", "001   ABC 1234 567/89  00120 話題\n検索キー:\n");
         t.File("tree/brokeneuc.log", "x\n\xB8\xA1\xBA\xF7\xA5\xAD\xA1\xBC \n");
       },
       {},
       {"tesvon-batch: tree/broken.log" + kNoHeaderMatched,
        "tesvon-batch: tree/broken8.log" + kNoHeaderMatched,
        "tesvon-batch: tree/brokeneuc.log" + kNoHeaderMatched},
       {Count(1, 1, 3)},
       1},
      {"a memo, an empty file and a binary file",
       [memo](FolderRun& t) {
         t.Log("tree/m.log");
         t.File("tree/memo.txt", memo);
         t.File("tree/empty.log", "");
         // A picture whose first bytes would pass for text lines.
         t.File("tree/pic.png",
                std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(20000, 'x'));
       },
       {},
       {},
       {Count(1, 2, 0)},
       0},
  };
  // What each case's tree gives, as relative paths: tried logs and skipped.
  const std::vector<std::vector<std::string>> converted = {
      {"a-b.log", "a/b/c.log", "a/z.log", "b.log", "会議室/1999.log"},
      {"v.log"},
      {"link.log", "sub/w.log"},
      {"x.log"},
      {"v.log"},
      {"a", "memo.txt.htm", "pic.R"},
      {"m.log"},
      {"m.log"},
      {"m.log"},
  };
  const std::vector<std::vector<std::string>> skipped = {
      {}, {}, {}, {"y.htm"}, {}, {"memo.txt"}, {}, {"memo.txt"}, {"empty.log", "memo.txt"}};

  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    fs::remove_all(Path("tree"));
    fs::remove_all(Path("outside"));
    fs::remove_all(Path("elsewhere"));
    fs::create_directory(Path("tree"));
    c.make(*this);
    auto before = Snapshot(Path("tree"));

    const ProgramResult result = Run({"--text", "tree"});

    // Tried files come in the order of their paths, skipped ones in theirs.
    std::vector<std::string> all = converted[i];
    all.insert(all.end(), skipped[i].begin(), skipped[i].end());
    std::sort(all.begin(), all.end());
    std::vector<std::string> want;
    for (const std::string& relative : all) {
      const std::string given = "tree/" + relative;
      if (std::find(skipped[i].begin(), skipped[i].end(), relative) != skipped[i].end()) {
        want.push_back(Skipped(given));
        continue;
      }
      for (const std::string& line : Converted(given)) want.push_back(line);
      EXPECT_TRUE(FileExists(Path(given + ".R"))) << given;
    }
    want.insert(want.end(), c.count.begin(), c.count.end());
    EXPECT_EQ(result.OutLines(), want);
    EXPECT_EQ(result.ErrLines(), c.err);
    EXPECT_EQ(result.status, c.status);
    // Nothing but the reverse texts of the converted logs was made, and the
    // skipped files and earlier pages are as they were.
    auto after = Snapshot(Path("tree"));
    for (const std::string& relative : converted[i]) {
      after.erase(Path("tree/" + relative + ".R"));
      before.erase(Path("tree/" + relative + ".R"));
    }
    EXPECT_EQ(after, before);
  }
}

TEST_F(FolderRun, UnreadableFolder_IsAFailureWithItsReasonAndTheRunGoesOn) {
  Log("tree/a.log");
  Log("tree/locked/x.log");
  Log("tree/z.log");
  fs::permissions(Path("tree/locked"), fs::perms::none);
  RunOptions options;
  options.boundByModes = true;

  const ProgramResult result = Run({"--text", "tree"}, options);
  fs::permissions(Path("tree/locked"), fs::perms::owner_all);

  std::vector<std::string> want = Converted("tree/a.log");
  for (const std::string& line : Converted("tree/z.log")) want.push_back(line);
  want.push_back(Count(2, 0, 1));
  EXPECT_EQ(result.OutLines(), want);
  EXPECT_EQ(result.ErrLines(),
            std::vector<std::string>{"tesvon-batch: " + Seen("tree/locked") +
                                     "を読み込めませんでした。アクセスが拒否されました。"});
  EXPECT_EQ(result.status, 1);
  EXPECT_FALSE(FileExists(Path("tree/locked/x.log.R")));
}

TEST_F(FolderRun, EntriesThatCannotBeLookedAt_AreFailuresNamingThemAndTheRunGoesOn) {
  Log("tree/a.log");
  // Listed, but what is in it cannot be looked at: no search right.
  Log("tree/listed only/x.log");
  Log("tree/z.log");
  // A FOLDER given that can be listed and no more.
  Log("read only/y.log");
  const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(Path("tree/listed only"), readOnly);
  fs::permissions(Path("read only"), readOnly);
  RunOptions options;
  options.boundByModes = true;

  const ProgramResult result = Run({"--text", "tree", "read only"}, options);
  fs::permissions(Path("tree/listed only"), fs::perms::owner_all);
  fs::permissions(Path("read only"), fs::perms::owner_all);

  std::vector<std::string> want = Converted("tree/a.log");
  for (const std::string& line : Converted("tree/z.log")) want.push_back(line);
  want.push_back(Count(2, 0, 2));
  EXPECT_EQ(result.OutLines(), want);
  const std::string denied = "を読み込めませんでした。アクセスが拒否されました。";
  EXPECT_EQ(result.ErrLines(),
            (std::vector<std::string>{"tesvon-batch: " + Seen("tree/listed only/x.log") + denied,
                                      "tesvon-batch: " + Seen("read only/y.log") + denied}));
  EXPECT_EQ(result.status, 1);
}

TEST_F(FolderRun, IndexInsideTheScannedFolder_IsTheToolsOwnOnTheNextRun) {
  Log("logs/a.log");
  Log("logs/sub/b.log", "B");
  const std::vector<std::string> args = {"--asc", "--text", "--index", "logs/index.html", "logs"};

  const ProgramResult first = Run(args);
  const std::string index = ReadFile(Path("logs/index.html"));
  // Converted again whole, as the first time, and not a file more.
  std::vector<std::string> again = args;
  again.insert(again.begin(), "--force");
  const ProgramResult second = Run(again);

  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.OutLines(), first.OutLines());
  EXPECT_EQ(ReadFile(Path("logs/index.html")), index);
}

TEST_F(FolderRun, OutputDir_KeepsTheLayoutAndIsMadeWithItsParents) {
  Log("logs/1999-03/会議室.log", "A");
  Log("logs/1999-04/会議室.log", "B");
  Log("logs/雑談 #1.log", "C");
  Log("other/named.log", "D");

  // DIR and its parents are made; a named log goes to DIR/<its name>.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // The second run converts again what the first one did.
    const ProgramResult result =
        Run({"--text", "--asc", "--force", "-o", "out/deep/pages", "logs", "other/named.log"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = result.OutLines();
    ASSERT_EQ(lines.size(), 4u * 3 + 1);
    EXPECT_EQ(lines[0], "logs/1999-03/会議室.log: " + kLoaded);
    EXPECT_EQ(lines[1], Seen("out/deep/pages/1999-03/会議室.log") + ".Rを作成しました");
    EXPECT_EQ(lines.back(), Count(4, 0, 0));
    EXPECT_EQ(ReadFile(Path("out/deep/pages/1999-03/会議室.log.R")),
              SampleLog::Make("A").ReverseText());
    EXPECT_EQ(ReadFile(Path("out/deep/pages/1999-04/会議室.log.R")),
              SampleLog::Make("B").ReverseText());
    EXPECT_EQ(ReadFile(Path("out/deep/pages/雑談 #1.log.R")), SampleLog::Make("C").ReverseText());
    EXPECT_EQ(ReadFile(Path("out/deep/pages/named.log.R")), SampleLog::Make("D").ReverseText());
    // The page is the one written beside the log: its title names the log.
    EXPECT_EQ(ReadFile(Path("out/deep/pages/1999-04/会議室.log.htm")),
              SampleLog::Make("B").Page(Seen("logs/1999-04/会議室.log"), false, 50));
    EXPECT_FALSE(FileExists(Path("logs/1999-03/会議室.log.R")));
  }

  // An output folder inside the FOLDER is never scanned for logs, so that
  // the reverse texts of an earlier run are not taken for logs.
  const ProgramResult inside = Run({"--text", "-o", "logs/pages", "logs"});
  EXPECT_EQ(inside.status, 0) << inside.err;
  const ProgramResult again = Run({"--text", "--force", "-o", "logs/pages", "logs"});
  EXPECT_EQ(again.out, inside.out);
  EXPECT_FALSE(FileExists(Path("logs/pages/pages")));
}

TEST_F(FolderRun, NamedLogWithoutDocument_FailsAndLeavesItsOutputsAlone) {
  const std::string memo = CrLf({Sjis("メモ"), Sjis("文書ではない行")});
  File("memo.log", memo);
  File("memo.log.htm", "good page of an earlier run");
  Log("good.log");

  const ProgramResult result = Run({"--asc", "memo.log", "good.log"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.ErrLines(),
            std::vector<std::string>{"tesvon-batch: memo.log: Shift_JIS、UTF-8、EUC-JP "
                                     "のいずれで読んでも文書が見つかりませんでした。"
                                     "出力は作りませんでした。"});
  EXPECT_EQ(result.OutLines(),
            (std::vector<std::string>{"good.log: " + kLoaded,
                                      Seen("good.log") + ".htmを作成しました", Count(1, 0, 1)}));
  EXPECT_EQ(ReadFile(Path("memo.log.htm")), "good page of an earlier run");
  EXPECT_EQ(ReadFile(Path("memo.log")), memo);
}

// The hrefs of a page, as written in it.
std::vector<std::string> Hrefs(const std::string& page) {
  std::vector<std::string> links;
  const std::regex href("href=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), href); it != std::sregex_iterator();
       ++it)
    links.push_back((*it)[1]);
  return links;
}

// What a browser makes of a relative href: "&amp;" read, "%XX" decoded and
// the parts joined to the page's folder.
fs::path Follow(const fs::path& pageFolder, const std::string& href) {
  std::string decoded;
  for (std::size_t i = 0; i < href.size(); ++i) {
    if (href.compare(i, 5, "&amp;") == 0) {
      decoded += '&';
      i += 4;
    } else if (href[i] == '%' && i + 2 < href.size()) {
      decoded += static_cast<char>(std::stoi(href.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += href[i];
    }
  }
  return (pageFolder / decoded).lexically_normal();
}

TEST_F(FolderRun, Index_EveryLinkLeadsToItsOutputTitlesDecodedNamesStayText) {
  // The same log in UTF-8 and in EUC-JP, its title telling which.
  auto utf8Log = [](std::string_view tag) {
    return "前書き\r\n001   ABC 1234 567/89  00120 最初の話題 " + std::string(tag) +
           "\r\n検索キー：はじめ\r\n本文\r\n002   ABC 1234 512/31  00345 二番目\r\n検索キー：\r\n";
  };
  Log("logs/1999-03/会議室.log", "S");
  File("logs/a b #1 %/<x&y>.log", utf8Log("U"));
  File("logs/euc & co.log", platform::Utf8ToEucJp(utf8Log("E")));
  File("logs/memo.txt", CrLf({Sjis("メモ"), Sjis("ただの行")}));
  Log("named/その他.log", "N");
  const std::string index = "out/index/一覧 #1.html";

  const ProgramResult result =
      Run({"--asc", "--text", "-o", "out/pages", "--index", index, "logs", "named/その他.log"});

  ASSERT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = result.OutLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], Seen(index) + "を作成しました");
  EXPECT_EQ(lines.back(), Count(4, 1, 0));
  const std::string page = ReadFile(Path(index));

  // Every link leads to an output of the run, and every output is linked.
  std::set<fs::path> linked;
  for (const std::string& href : Hrefs(page)) {
    SCOPED_TRACE(href);
    EXPECT_EQ(href.find_first_of(" #?<>\"'\\"), std::string::npos);
    const fs::path target = Follow(fs::path(Path(index)).parent_path(), href);
    EXPECT_TRUE(fs::is_regular_file(target)) << target;
    linked.insert(target);
  }
  std::set<fs::path> outputs;
  for (const char* log :
       {"1999-03/会議室.log", "a b #1 %/<x&y>.log", "euc & co.log", "その他.log"}) {
    for (const char* suffix : {".htm", ".R"})
      outputs.insert(fs::path(Path(std::string("out/pages/") + log + suffix)).lexically_normal());
  }
  EXPECT_EQ(linked, outputs);
  EXPECT_EQ(ReadFile(Path("out/pages/a b #1 %/<x&y>.log.R")),
            "002   ABC 1234 512/31  00345 二番目\r\n検索キー：\r\n"
            "001   ABC 1234 567/89  00120 最初の話題 U\r\n検索キー：はじめ\r\n本文\r\n");
  // The rows, in the byte order of their folders and paths, with the
  // titles and dates decoded, each folder as the page reaches it; the names
  // shown as text.
  std::vector<std::string> rows;
  const std::regex row(
      "<tr><td class=\"folder\">([^<]*)</td><td class=\"name\">([^<]*)</td>"
      ".*?<td>([^<]*)</td><td class=\"number\">([^<]*)</td>"
      "<td class=\"number\">([^<]*)</td><td class=\"title\">([^<]*)</td></tr>");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator();
       ++it)
    rows.push_back((*it)[1].str() + "|" + (*it)[2].str() + "|" + (*it)[3].str() + "|" +
                   (*it)[4].str() + "|" + (*it)[5].str() + "|" + (*it)[6].str());
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "../../logs|1999-03/会議室.log|Shift_JIS|67/89|67/89|最初の話題 S",
                      "../../logs|a b #1 %/&lt;x&amp;y&gt;.log|UTF-8|67/89|12/31|最初の話題 U",
                      "../../logs|euc &amp; co.log|EUC-JP|67/89|12/31|最初の話題 E",
                      "../../named|その他.log|Shift_JIS|67/89|67/89|最初の話題 N",
                  }));
  EXPECT_EQ(page.find("<x&y>"), std::string::npos);
  // The line under the table counts the archive's logs; the run's count
  // stays on standard output.
  EXPECT_NE(page.find("<p>このアーカイブのログ 4 件</p>"), std::string::npos);
}

TEST_F(FolderRun, Index_LinksLeadFromWhereTheIndexReallyIs) {
  // "L/.." is where the system goes: the parent of L's target, not the
  // folder L is in.
  Log("logs/a.log");
  fs::create_directories(Path("real/deep"));
  fs::create_directory_symlink("real/deep", Path("L"));
  Log("top.log");
  struct Case {
    std::vector<std::string> args;
    std::string index;  // where it is written
    std::vector<std::string> outputs;
    std::string folder;  // the folder column of the row: from the index's folder
  };
  const Case cases[] = {
      // Every missing folder on the way to the index is made.
      {{"--asc", "--index", "made/a/b/idx.html", "logs"},
       "made/a/b/idx.html",
       {"logs/a.log.htm"},
       "../../../logs"},
      // A LOG beside the index is shown in ".".
      {{"--asc", "--index", "idx.html", "top.log"}, "idx.html", {"top.log.htm"}, "."},
      {{"--asc", "--index", "L/../idx.html", "logs"},
       "real/idx.html",
       {"logs/a.log.htm"},
       "../logs"},
      {{"--text", "-o", "L/../out", "--index", "L/../../idx.html", "logs"},
       "idx.html",
       {"real/out/a.log.R"},
       "logs"},
      // A ".." without a link is worked out by name, and the links stay
      // relative.
      {{"--asc", "--index", "logs/../logs/idx.html", "logs"},
       "logs/idx.html",
       {"logs/a.log.htm"},
       "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const ProgramResult result = Run(c.args);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string page = ReadFile(Path(c.index));
    EXPECT_NE(page.find("<td class=\"folder\">" + c.folder + "</td>"), std::string::npos);
    const std::vector<std::string> hrefs = Hrefs(page);
    ASSERT_EQ(hrefs.size(), c.outputs.size());
    for (std::size_t i = 0; i < hrefs.size(); ++i) {
      EXPECT_FALSE(hrefs[i].starts_with("file:")) << hrefs[i];
      EXPECT_EQ(Follow(fs::path(Path(c.index)).parent_path(), hrefs[i]),
                fs::path(Path(c.outputs[i])).lexically_normal());
    }
    fs::remove(Path(c.index));
  }
}

TEST_F(FolderRun, Index_ThatCannotBeWrittenFailsTheRunAfterTheLogs) {
  Log("logs/a.log");
  File("blocker", "a file where the index's folder would be");

  const ProgramResult result = Run({"--text", "--index", "blocker/index.html", "logs"});

  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.OutLines(), Converted("logs/a.log"));
  // The archive's catalogue, kept beside the index, cannot be written
  // either.
  ASSERT_EQ(result.ErrLines().size(), 2u);
  EXPECT_TRUE(result.ErrLines()[0].starts_with("tesvon-batch: " + Seen("blocker/index.html") +
                                               "を作成できませんでした。"))
      << result.err;
  EXPECT_TRUE(result.ErrLines()[1].starts_with(
      "tesvon-batch: " + Seen("blocker/.tesvon-catalogue") + "を作成できませんでした。"))
      << result.err;
}

}  // namespace
}  // namespace tesvon::testing
