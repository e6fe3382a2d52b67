// Files a user may open by mistake or in bad shape, through tesvon-batch:
// each gives its message or a correct page, never a crash, and a failure
// never changes an output file that was already there.

#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/batch/batch_fixtures.h"
#include "tests/memory_limit.h"

namespace tesvon::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Matcher;
using ::testing::MatchesRegex;

// Compares large byte strings without printing them whole.
void ExpectSameBytes(std::string_view actual, std::string_view expected, const char* what) {
  if (actual == expected) return;
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  ADD_FAILURE() << what << ": " << actual.size() << " bytes, expected " << expected.size()
                << "; first difference at byte " << at;
}

struct Expected {
  int status = 0;
  std::vector<Matcher<std::string>> out;
  std::vector<std::string> err;
  // A failed load: both outputs must be left exactly as they were.
  bool outputsKept = false;
  // A page that could not be written: it must be left as it was, while the
  // reverse text is written.
  bool pageKept = false;
  // For a load that succeeds: the reverse text, and a check of the page.
  std::string reverse;
  std::function<void(const std::string& page)> checkPage;
  // The command line, when not "--asc --text input.log", and how it runs.
  std::vector<std::string> args;
  RunOptions options;
  // Whatever must stay alive while the tool runs (a writer into a FIFO).
  std::shared_ptr<void> helper;
  // How the load summary names the log, when not "input.log" (or
  // "second.log"); and what else to check once the tool has run.
  std::string summaryName;
  std::function<void()> check;
};

struct Row {
  const char* name;
  // Puts the input at `path`; `seen` is the path the tool will name.
  std::function<Expected(const std::string& path, const std::string& seen)> make;
};

// The count that ends a run of two logs, one of which failed.
const std::string kOneOfTwoFailed = "変換したログ 1 件、飛ばしたファイル 0 件、失敗 1 件";

Expected Converted(const std::string& seen, Matcher<std::string> summary, std::string reverse,
                   std::function<void(const std::string&)> checkPage) {
  Expected e;
  e.out = {summary, seen + ".htmを作成しました", seen + ".Rを作成しました"};
  e.reverse = std::move(reverse);
  e.checkPage = std::move(checkPage);
  return e;
}

// A LOG that loads with no document in any encoding: a failure that names
// it, and its outputs of an earlier run stay as they were.
Expected NoDocuments() {
  Expected e;
  e.status = 1;
  e.err = {
      "tesvon-batch: input.log: Shift_JIS、UTF-8、EUC-JP "
      "のいずれで読んでも文書が見つかりませんでした。出力は作りませんでした。"};
  e.outputsKept = true;
  return e;
}

Expected NotLoaded(const std::string& seen, const std::string& reason) {
  Expected e;
  e.status = 1;
  e.err = {"tesvon-batch: " + seen + "を読み込めませんでした。" + reason};
  e.outputsKept = true;
  return e;
}

Expected RandomBytes(const std::string& path, const std::string&) {
  std::mt19937 random(20240601);
  std::string bytes(1 << 20, '\0');
  for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
  WriteFile(path, bytes);
  return NoDocuments();
}

Expected NulBytes(const std::string& path, const std::string&) {
  WriteFile(path, std::string(1 << 20, '\0'));
  return NoDocuments();
}

Expected OneLineOf50MB(const std::string& path, const std::string& seen) {
  // "テスト" repeated, 25,000,002 characters in 50,000,004 bytes, with no
  // line end at the end of the file.
  const std::string unit = "\x83\x65\x83\x58\x83\x67";
  std::string line;
  line.reserve(50'000'004);
  while (line.size() < 50'000'000) line += unit;
  const std::string header = HeaderLine("001", " 00100", "長い行");
  const std::string key = kSearchKey + "x";
  WriteFile(path, header + "\r\n" + key + "\r\n" + line);

  return Converted(
      seen, "1 文書　3　行　読込ました", CrLf({header, key, line}), [=](const std::string& page) {
        // Pieces of 50 characters (100 bytes), the last one 2 characters.
        std::string tail =
            "<HR>\r\n<H4><A NAME = \"001\">" + header + "</A><BR>" + key + "</H4>\r\n";
        for (std::size_t at = 0; at < line.size(); at += 100)
          tail += line.substr(at, 100) + "<BR>\r\n";
        tail += "<A HREF = \"#00001\">" + Sjis("戻る") + "</A>\r\n</BODY>\r\n</HTML>\r\n";
        ASSERT_GE(page.size(), tail.size());
        ExpectSameBytes(std::string_view(page).substr(page.size() - tail.size()), tail, "page end");
      });
}

Expected CandidatesWithoutKey(const std::string& path, const std::string&) {
  std::vector<std::string> lines(100'000, HeaderLine("123", " 00001", "候補だけ"));
  WriteFile(path, CrLf(lines));
  return NoDocuments();
}

Expected Utf8Log(const std::string& path, const std::string& seen) {
  // A log saved again by an editor in UTF-8: read as UTF-8, its columns
  // counted in UTF-8 characters, its page written in UTF-8 and saying so.
  const std::string header = "001   ABC 1234 567/89  00120 最初の話題";
  const std::string key = "  12/03 検索キー：はじめ";
  WriteFile(path, CrLf({"ログの前書き", header, key, "本文 <b>"}));
  return Converted(
      seen, "1 文書　4　行　読込ました", CrLf({header, key, "本文 <b>"}),
      [=](const std::string& page) {
        const std::string head =
            CrLf({"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">", "<HTML>", "<HEAD>",
                  "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">",
                  "<TITLE>" + AsPageText(seen) + "</TITLE>", "</HEAD>"});
        EXPECT_TRUE(page.starts_with(head)) << page;
        EXPECT_NE(page.find("<CAPTION>　タイトル一覧  </CAPTION>\r\n"), std::string::npos);
        // Columns 7-14 of the key line: eight characters, not bytes.
        EXPECT_NE(page.find("<TH ALIGN=LEFT>最初の話題</TH></TR>\r\n"
                            "<TR><TH></TH><TH>3 検索キー：は</TH></TR>\r\n"),
                  std::string::npos);
        EXPECT_TRUE(page.ends_with("<H4><A NAME = \"001\">" + header + "</A><BR>" + key +
                                   "</H4>\r\n本文 &lt;b&gt;<BR>\r\n"
                                   "<A HREF = \"#00001\">戻る</A>\r\n</BODY>\r\n</HTML>\r\n"))
            << page;
      });
}

Expected LastLineIsCandidate(const std::string& path, const std::string& seen) {
  SampleLog log = SampleLog::Make("A");
  const std::string candidate = HeaderLine("004", " 00001", "最後の行");
  log.documents.back().push_back(candidate);
  WriteFile(path, log.Bytes());
  return Converted(
      seen, "3 文書　11　行　読込ました", log.ReverseText(), [=](const std::string& page) {
        // It stays a body line of the last document.
        EXPECT_NE(page.find(candidate + "<BR>\r\n<A HREF = \"#00003\">"), std::string::npos);
        ExpectSameBytes(page, log.Page(seen, false, 50), "page");
      });
}

Expected TruncatedInsideCharacter(const std::string& path, const std::string& seen) {
  // A download cut off after the lead byte of the key line's "：": document
  // 003 loses its key, so its lines belong to document 002.
  const SampleLog log = SampleLog::Make("A");
  std::string bytes = log.Bytes();
  bytes.resize(bytes.size() - 3);
  EXPECT_EQ(static_cast<unsigned char>(bytes.back()), 0x81u);
  WriteFile(path, bytes);
  SampleLog loaded = log;
  loaded.documents.pop_back();
  loaded.documents[1].push_back(log.documents[2][0]);
  loaded.documents[1].push_back(Sjis("検索キー") + "\x81");
  // With two documents the bands spread over 120 to 345 alone.
  loaded.bandColours = {"#00EEFF", "#0077AA"};
  return Converted(seen, "2 文書　10　行　読込ました", loaded.ReverseText(),
                   [=](const std::string& page) {
                     ExpectSameBytes(page, loaded.Page(seen, false, 50), "page");
                   });
}

Expected NotReadable(const std::string& path, const std::string& seen) {
  const SampleLog log = SampleLog::Make("A");
  WriteFile(path, log.Bytes());
  fs::permissions(path, fs::perms::none);
  return NotLoaded(seen, "アクセスが拒否されました。");
}

Expected EmptyFolder(const std::string& path, const std::string&) {
  // A FOLDER is scanned for logs; with none below it there is nothing to do.
  fs::create_directory(path);
  Expected e;
  e.status = 0;
  e.outputsKept = true;
  return e;
}

const std::string kNotRegular =
    "通常のファイルではありません（パイプやデバイスは読み込めません）。";

Expected EndlessDevice(const std::string& path, const std::string& seen) {
  fs::create_symlink("/dev/zero", path);
  return NotLoaded(seen, kNotRegular);
}

Expected EndlessFifo(const std::string& path, const std::string& seen) {
  if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  // A writer that never stops: it keeps the FIFO open and full for as long as
  // the tool runs, so a reader would never see an end.
  const pid_t writer = ::fork();
  if (writer == 0) {
    const int fd = ::open(path.c_str(), O_RDWR);
    char block[4096];
    std::memset(block, 'x', sizeof block);
    while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
    }
    ::_exit(0);
  }
  Expected e = NotLoaded(seen, kNotRegular);
  e.helper = std::shared_ptr<void>(nullptr, [writer](void*) {
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
  });
  return e;
}

// The path of another file in the folder of `seen`.
std::string Beside(const std::string& seen, const std::string& name) {
  return seen.substr(0, seen.rfind('/') + 1) + name;
}

Expected Utf16LogThenAnother(const std::string& path, const std::string& seen) {
  // "001" and a line end in UTF-16 little-endian after its mark: refused
  // with the reason, and the next log is converted as usual.
  WriteFile(path, std::string("\xFF\xFE"
                              "0\0"
                              "0\0"
                              "1\0"
                              "\r\0\n\0",
                              10));
  WriteFile(path.substr(0, path.rfind('/') + 1) + "second.log", SampleLog::Make("B").Bytes());
  Expected e = NotLoaded(
      seen, "UTF-16 で保存されたファイルです。Shift_JIS か UTF-8 で保存し直してください。");
  e.args = {"--asc", "--text", "input.log", "second.log"};
  const std::string second = Beside(seen, "second.log");
  e.out = {"3 文書　10　行　読込ました", second + ".htmを作成しました", second + ".Rを作成しました",
           kOneOfTwoFailed};
  return e;
}

Expected MemoryRefusedWhileLoading(const std::string& path, const std::string& seen) {
  // 32 Mi empty lines: 32 MiB of bytes but 256 MiB of line table, under a
  // limit of 128 MiB. The next log loads and converts under the same limit.
  WriteFile(path, std::string(std::size_t{32} << 20, '\n'));
  WriteFile(path.substr(0, path.rfind('/') + 1) + "second.log", SampleLog::Make("B").Bytes());
  Expected e = NotLoaded(seen, "メモリが足りません。");
  e.args = {"--asc", "--text", "input.log", "second.log"};
  e.options.addressSpace = std::uint64_t{128} << 20;
  const std::string second = Beside(seen, "second.log");
  e.out = {"3 文書　10　行　読込ました", second + ".htmを作成しました", second + ".Rを作成しました",
           kOneOfTwoFailed};
  return e;
}

Expected MemoryRefusedWhileWritingThePage(const std::string& path, const std::string& seen) {
  // The page's index entry copies the key line from column 22 on: 48 MiB,
  // under a limit of 96 MiB that the log itself (48 MiB) fits in. The
  // reverse text copies no line and is written.
  const std::string header = HeaderLine("001", " 00100", "長い検索キー");
  const std::string key = kSearchKey + std::string(std::size_t{48} << 20, 'k');
  WriteFile(path, CrLf({header, key, Sjis("本文")}));
  Expected e;
  e.status = 1;
  e.out = {"1 文書　3　行　読込ました", seen + ".Rを作成しました"};
  e.err = {"tesvon-batch: " + seen + ".htmを作成できませんでした。メモリが足りません。"};
  e.pageKept = true;
  e.reverse = CrLf({header, key, Sjis("本文")});
  e.options.addressSpace = std::uint64_t{96} << 20;
  return e;
}

Expected PageInTwoHalvesOnAFullDisk(const std::string& path, const std::string& seen) {
  // Two documents of 40,000 lines: a page large enough to be written in two
  // halves at once, and far larger than the write buffer. A file size limit
  // of 64 KiB (with SIGXFSZ ignored, as a full disk refuses writes) makes the
  // very first write of each output fail. Neither output is written; the
  // earlier ones stay as they were.
  std::vector<std::string> lines;
  for (const char* number : {"001", "002"}) {
    lines.push_back(HeaderLine(number, " 00100", "大きな文書"));
    lines.push_back(kSearchKey + number);
    for (int i = 0; i < 40'000; ++i)
      lines.push_back(Sjis("本文の行です、") + std::string(40, 'a') + std::to_string(i));
  }
  WriteFile(path, CrLf(lines));
  Expected e;
  e.status = 1;
  e.out = {"2 文書　80004　行　読込ました"};
  const std::string tooLarge =
      "エラーが発生しました（" + std::string(std::strerror(EFBIG)) + "）。";
  e.err = {"tesvon-batch: " + seen + ".htmを作成できませんでした。" + tooLarge,
           "tesvon-batch: " + seen + ".Rを作成できませんでした。" + tooLarge};
  e.outputsKept = true;
  e.options.fileSizeLimit = 64 << 10;
  e.options.ignoreFileSizeSignal = true;
  return e;
}

// What a usage error prints on standard error.
std::vector<std::string> UsageLines(const std::string& reason) {
  return {"tesvon-batch: " + reason,
          "usage: tesvon-batch [--asc | --desc] [--text] [--width TEXT] [-o DIR] [-j N] [--index "
          "FILE] [--force] [--prune] [-n] LOG|FOLDER...",
          "Try 'tesvon-batch --help' for more information."};
}

Expected OutputThroughALinkedFolderOnALog(const std::string& path, const std::string&) {
  // "link" is the log's own folder by another name: the page of input.log
  // would replace the second LOG, input.log.htm.
  WriteFile(path, SampleLog::Make("A").Bytes());
  fs::create_directory_symlink(".", Beside(path, "link"));
  Expected e;
  e.args = {"-o", "link", "--asc", "input.log", "input.log.htm"};
  e.status = 2;
  e.err = UsageLines("an output would replace one of the LOGs: input.log.htm");
  e.outputsKept = true;
  return e;
}

Expected OneLogTwiceThroughAHardLink(const std::string& path, const std::string&) {
  WriteFile(path, SampleLog::Make("A").Bytes());
  fs::create_hard_link(path, Beside(path, "same.log"));
  Expected e;
  e.args = {"--asc", "--text", "input.log", "same.log"};
  e.status = 2;
  e.err = UsageLines("one file given twice as LOG: input.log and same.log");
  e.outputsKept = true;
  return e;
}

Expected NamesWithALineEndAndBytesThatAreNoUtf8(const std::string& path, const std::string& seen) {
  // A log whose name holds a newline and a byte of Shift_JIS, and a missing
  // one whose name holds a tab: every message stays one line of UTF-8, with
  // those shown escaped; the files themselves are named as given.
  const std::string name = "in\nput\x83.log";
  const std::string shown = "in\\nput\\x83.log";
  const std::string folder = seen.substr(0, seen.rfind('/') + 1);
  const SampleLog log = SampleLog::Make("A");
  WriteFile(Beside(path, name), log.Bytes());
  Expected e;
  e.args = {"--asc", "--text", name, "gone\t.log"};
  e.status = 1;
  e.summaryName = shown;
  e.out = {"3 文書　10　行　読込ました", folder + shown + ".htmを作成しました",
           folder + shown + ".Rを作成しました", kOneOfTwoFailed};
  e.err = {"tesvon-batch: " + folder +
           "gone\\t.logを読み込めませんでした。ファイルまたはフォルダが見つかりません。"};
  e.outputsKept = true;
  e.check = [=] {
    EXPECT_EQ(ReadFile(Beside(path, name + ".R")), log.ReverseText());
    EXPECT_TRUE(FileExists(Beside(path, name + ".htm")));
  };
  return e;
}

// The access ACL of a file as text, or "" when it has none the system can
// tell.
std::string AclText(const std::string& path) {
  const acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  if (acl == nullptr) return {};
  char* text = ::acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS);
  std::string result = text != nullptr ? text : "";
  ::acl_free(text);
  ::acl_free(acl);
  return result;
}

Expected PageWithAnAclReplaced(const std::string& path, const std::string& seen) {
  // The earlier page shuts one user out by name while everyone else may
  // read it: the new page must shut that user out too.
  const SampleLog log = SampleLog::Make("A");
  WriteFile(path, log.Bytes());
  const std::string page = path + ".htm";
  const acl_t acl = ::acl_from_text("u::rw-,u:4242:---,g::r--,m::r--,o::r--");
  const bool set = acl != nullptr && ::acl_set_file(page.c_str(), ACL_TYPE_ACCESS, acl) == 0;
  if (acl != nullptr) ::acl_free(acl);
  const std::string before = set ? AclText(page) : "";
  Expected e = Converted(seen, "3 文書　10　行　読込ました", log.ReverseText(),
                         [=](const std::string& written) {
                           ExpectSameBytes(written, log.Page(seen, false, 50), "page");
                         });
  // Where the file system has no ACLs there is none to keep.
  e.check = [=] {
    if (set) {
      EXPECT_EQ(AclText(page), before);
    }
  };
  return e;
}

// The names in a folder, sorted.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

Expected LogWhosePageFillsThePathLimit(const std::string& path, const std::string& /*seen*/) {
  // The log's path is 4,091 bytes, so that its page's is 4,095, the longest
  // the system takes; the outputs' temporary files, named after them and
  // more, would not fit by their whole paths.
  std::string deep = path.substr(0, path.rfind('/'));
  const std::size_t want = 4091 - 1 - std::string_view("l.log").size();
  while (deep.size() < want) {
    const std::size_t left = want - deep.size();
    deep.append(1, '/').append(left > 201 ? (left == 202 ? 199 : 200) : left - 1, 'd');
  }
  fs::create_directories(deep);
  const std::string log = deep + "/l.log";
  const SampleLog sample = SampleLog::Make("A");
  WriteFile(log, sample.Bytes());
  Expected e = Converted(log, "3 文書　10　行　読込ました", "", nullptr);
  e.args = {"--asc", "--text", log};
  e.summaryName = log;
  // The outputs beside input.log are not this row's.
  e.outputsKept = true;
  e.check = [=] {
    EXPECT_EQ(log.size() + 4, 4095u);
    EXPECT_EQ(ReadFile(log + ".R"), sample.ReverseText());
    ExpectSameBytes(ReadFile(log + ".htm"), sample.Page(log, false, 50), "page");
    EXPECT_EQ(Entries(deep), (std::vector<std::string>{"l.log", "l.log.R", "l.log.htm"}));
  };
  return e;
}

// True for the name of a temporary output file.
bool IsTemporary(const std::string& name) { return name.find(".tesvon-") != std::string::npos; }

void RunRows(std::initializer_list<Row> rows) {
  const std::string earlierPage = "earlier page\r\n";
  const std::string earlierText = "earlier text\r\n";

  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir(kAwkwardFolder);
    const std::string folder = dir.path().string();
    const std::string path = dir.File("input.log");
    const std::string seen = AsSeenFrom(folder, "input.log");
    WriteFile(path + ".htm", earlierPage);
    WriteFile(path + ".R", earlierText);
    Expected want = row.make(path, seen);
    if (want.args.empty()) want.args = {"--asc", "--text", "input.log"};
    // Every row ends by itself, and promptly: nothing is read without end.
    want.options.timeoutSeconds = 60;

    const ProgramResult result = RunBatch(want.args, folder, want.options);
    want.helper.reset();

    ASSERT_FALSE(result.timedOut) << "still running after 60 s";
    ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(result.status, want.status) << result.err;
    // Each load summary names its log as it was given.
    std::vector<std::string> out = result.OutLines();
    for (std::string& line : out) {
      if (line.find("　行　読込ました") == std::string::npos) continue;
      const std::size_t colon = line.find(".log: ");
      if (!want.summaryName.empty()) {
        EXPECT_TRUE(line.starts_with(want.summaryName + ": ")) << line;
      } else {
        EXPECT_TRUE(line.starts_with("input.log: ") || line.starts_with("second.log: ")) << line;
      }
      if (colon != std::string::npos) line.erase(0, colon + std::string_view(".log: ").size());
    }
    EXPECT_THAT(out, ::testing::ElementsAreArray(want.out));
    EXPECT_EQ(result.ErrLines(), want.err);
    if (want.outputsKept) {
      EXPECT_EQ(ReadFile(path + ".htm"), earlierPage);
      EXPECT_EQ(ReadFile(path + ".R"), earlierText);
    } else if (want.pageKept) {
      EXPECT_EQ(ReadFile(path + ".htm"), earlierPage);
      ExpectSameBytes(ReadFile(path + ".R"), want.reverse, "reverse text");
    } else {
      ExpectSameBytes(ReadFile(path + ".R"), want.reverse, "reverse text");
      want.checkPage(ReadFile(path + ".htm"));
    }
    if (want.check) want.check();
    for (const std::string& name : Entries(folder))
      EXPECT_FALSE(IsTemporary(name)) << "left behind: " << name;
  }
}

TEST(HostileInputs, EachGivesItsMessageOrACorrectPageNeverACrash) {
  RunRows({
      {"a file of random bytes", RandomBytes},
      {"a file of NUL bytes", NulBytes},
      {"one line of 50 MB", OneLineOf50MB},
      {"100,000 header candidates without a key line", CandidatesWithoutKey},
      {"a log in UTF-8", Utf8Log},
      {"a log in UTF-16, then a good one", Utf16LogThenAnother},
      {"a log whose last line is a header candidate", LastLineIsCandidate},
      {"a download cut off inside a character", TruncatedInsideCharacter},
      {"an empty folder given as LOG", EmptyFolder},
      {"a link to /dev/zero, which never ends", EndlessDevice},
      {"a FIFO whose writer never stops", EndlessFifo},
      {"a page in two halves whose first write the disk refuses", PageInTwoHalvesOnAFullDisk},
      {"an output through a linked folder that falls on a LOG", OutputThroughALinkedFolderOnALog},
      {"one log given twice, by a hard link", OneLogTwiceThroughAHardLink},
      {"names with a line end and bytes that are no UTF-8", NamesWithALineEndAndBytesThatAreNoUtf8},
      {"a page replaced that shuts a user out by its ACL", PageWithAnAclReplaced},
      {"a log whose page's path is as long as the system takes", LogWhosePageFillsThePathLimit},
  });
}

TEST(HostileInputs, ALogTheUserMayNotReadIsNamedWithTheReason) {
  TempDir dir;
  const std::string probe = dir.File("probe");
  WriteFile(probe, "x");
  fs::permissions(probe, fs::perms::none);
  if (std::ifstream(probe).good())
    GTEST_SKIP() << "runs with the right to read any file (root), so no file can be made "
                    "unreadable by its mode";
  RunRows({{"a log the user may not read", NotReadable}});
}

TEST(HostileInputs, MemoryRefused_TheStepFailsWithItsMessageAndTheRunGoesOn) {
  if (!kAddressSpaceLimitWorks)
    GTEST_SKIP() << "AddressSanitizer's own reservations leave no address-space limit";
  RunRows({
      {"memory refused while a log is loaded", MemoryRefusedWhileLoading},
      {"memory refused while an index entry is built", MemoryRefusedWhileWritingThePage},
  });
}

// A log of about 40 MB in one document, whose page takes long enough to
// write that the tool can be stopped in the middle of it.
std::string LargeLog() {
  std::string bytes = CrLf({HeaderLine("001", " 00100", "大きな記録"), kSearchKey + "x"});
  const std::string line =
      Sjis("本文の行はこのように長く続きます、") + std::string(60, 'a') + "\r\n";
  bytes.reserve(40 << 20);
  while (bytes.size() < (std::size_t{40} << 20)) bytes += line;
  return bytes;
}

// True when the tool holds a file whose name starts with `prefix` open. It
// reads the tool's descriptors with the system's calls into buffers on the
// stack: while the tool takes fresh memory for a large page, the system can
// keep a process that needs fresh memory of its own (as every allocation under
// AddressSanitizer does) waiting for longer than the page takes.
bool HoldsFileStartingWith(pid_t tool, const std::string& prefix) {
  char folder[64];
  std::snprintf(folder, sizeof folder, "/proc/%d/fd", static_cast<int>(tool));
  const int descriptors = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptors < 0) return false;
  bool held = false;
  alignas(8) char entries[4096];
  long got = 0;
  while (!held && (got = ::syscall(SYS_getdents64, descriptors, entries, sizeof entries)) > 0) {
    for (long at = 0; !held && at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      at += entry->d_reclen;
      char link[4096];
      const ssize_t length = ::readlinkat(descriptors, entry->d_name, link, sizeof link - 1);
      if (length <= 0) continue;
      link[length] = '\0';
      const char* name = std::strrchr(link, '/');
      held = name != nullptr && std::strncmp(name + 1, prefix.c_str(), prefix.size()) == 0;
    }
  }
  ::close(descriptors);
  return held;
}

// Waits until the tool holds `target`'s temporary file open, then stops it
// there. Returns the temporary file's path, or "" when the tool ended, had
// finished the page by the time it stopped, or 60 s passed first. The tests
// run the tool with RunOptions::lowPriority, so that on a machine of two cores
// its two threads never stand between this loop and a processor for the tenth
// of a second a page of 40 MB takes.
std::string StopWhileWriting(RunningProgram& tool, const std::string& folder,
                             const std::string& target) {
  const std::string prefix = "." + target + ".tesvon-";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (tool.Running() && std::chrono::steady_clock::now() < deadline) {
    if (HoldsFileStartingWith(tool.pid(), prefix)) {
      ::kill(tool.pid(), SIGSTOP);
      int status = 0;
      ::waitpid(tool.pid(), &status, WUNTRACED);
      if (!WIFSTOPPED(status)) return {};
      // Stopped: if the file is still held, the page is not finished yet.
      if (HoldsFileStartingWith(tool.pid(), prefix))
        for (const std::string& name : Entries(folder))
          if (name.starts_with(prefix)) return folder + "/" + name;
      ::kill(tool.pid(), SIGCONT);
      return {};
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return {};
}

// The tool started in `folder` and stopped while it holds `target`'s
// temporary file, with that file's path; no tool when no attempt caught it.
// The file is held only while the page is written out and put in place, a
// stretch a loaded machine can let pass between two looks: a run that
// finished first is waited for (`whileRunning` called meanwhile), `before`
// puts back what it changed, and the tool is started again, a few times.
struct StoppedTool {
  std::unique_ptr<RunningProgram> tool;
  std::string temporary;
};
StoppedTool StartStoppedWhileWriting(
    const std::vector<std::string>& args, const std::string& folder, const std::string& target,
    const std::function<void()>& before, const std::function<void()>& whileRunning = [] {}) {
  RunOptions watched;
  watched.lowPriority = true;
  for (int attempt = 0; attempt < 5; ++attempt) {
    before();
    auto tool = StartBatch(args, folder, watched);
    whileRunning();
    std::string temporary = StopWhileWriting(*tool, folder, target);
    if (!temporary.empty()) return {std::move(tool), std::move(temporary)};
    while (tool->Running()) whileRunning();
    const ProgramResult missed = tool->Wait();
    EXPECT_TRUE(missed.exited && missed.status == 0) << missed.err;
  }
  return {};
}

TEST(HostileInputs, SignalWhileAPageIsWritten_EndsWithItOldPageKeptNoTemporaryFile) {
  TempDir dir(kAwkwardFolder);
  const std::string folder = dir.path().string();
  const std::string path = dir.File("input.log");
  const std::string seen = AsSeenFrom(folder, "input.log");
  const std::string bytes = LargeLog();
  WriteFile(path, bytes);
  const std::string earlierPage = "earlier page\r\n";

  // SIGPIPE: standard output was a pipe whose reader went away (`| head`);
  // SIGXFSZ: a file size limit reached.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(::strsignal(signal));
    const auto [tool, temporary] =
        StartStoppedWhileWriting({"--asc", "input.log"}, folder, "input.log.htm",
                                 [&] { WriteFile(path + ".htm", earlierPage); });
    ASSERT_TRUE(tool) << "every page was finished before it could be stopped";
    // Delivered as soon as the tool goes on, in the middle of the page.
    ::kill(tool->pid(), signal);
    ::kill(tool->pid(), SIGCONT);
    const ProgramResult result = tool->Wait();

    ASSERT_FALSE(result.exited) << "exit status " << result.status << "\n" << result.err;
    EXPECT_EQ(result.signal, signal);
    // A log's lines come out together once it is done, so a run ended in
    // the middle of one says nothing about it.
    EXPECT_EQ(result.OutLines(), std::vector<std::string>{});
    EXPECT_TRUE(result.err.empty()) << result.err;
    EXPECT_EQ(ReadFile(path + ".htm"), earlierPage);
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"input.log", "input.log.htm"}));
  }
}

TEST(HostileInputs, StandardOutputOrErrorClosed_NoOutputFileTakesItsPlace) {
  // Run as `>&-` or `2>&-` leave them. With -j 2 and many logs, output
  // files are open while other logs' lines are printed: one that took
  // descriptor 1 or 2 would receive those lines and be put in place with
  // them. A log that cannot be read, early in the list, gives a line for
  // standard error while later logs are written. Each page is larger than
  // the write buffer, so that its first bytes are on disk while the rest is
  // written: a line that went into the file then stays there.
  TempDir dir(kAwkwardFolder);
  const std::string folder = dir.path().string();
  constexpr int kLogs = 12;
  std::vector<std::string> args = {"-j", "2", "--asc", "--text"};
  std::vector<SampleLog> logs;
  std::vector<std::string> out;
  for (int i = 0; i < kLogs; ++i) {
    const std::string name = "log" + std::to_string(i) + ".log";
    logs.push_back(SampleLog::Make(std::to_string(i)));
    logs.back().documents[1].resize(50'000, std::string(40, 'b'));
    WriteFile(dir.File(name), logs.back().Bytes());
    args.push_back(name);
    const std::string seen = AsSeenFrom(folder, name);
    out.insert(out.end(), {name + ": 3 文書　50006　行　読込ました", seen + ".htmを作成しました",
                           seen + ".Rを作成しました"});
    if (i == 2) args.push_back("missing.log");
  }
  out.push_back("変換したログ 12 件、飛ばしたファイル 0 件、失敗 1 件");
  const std::string missing = "tesvon-batch: " + AsSeenFrom(folder, "missing.log") +
                              "を読み込めませんでした。ファイルまたはフォルダが見つかりません。";
  const std::string outLost =
      "tesvon-batch: 標準出力に書き込めませんでした。エラーが発生しました（" +
      std::string(std::strerror(EBADF)) + "）。";
  TempDir large;
  const std::string largeFolder = large.path().string();
  WriteFile(large.File("large.log"), LargeLog());

  for (const bool closeOut : {true, false}) {
    SCOPED_TRACE(closeOut ? "standard output closed" : "standard error closed");
    RunOptions options;
    options.closeStandardOutput = closeOut;
    options.closeStandardError = !closeOut;
    options.timeoutSeconds = 60;
    const ProgramResult result = RunBatch(args, folder, options);

    ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(result.status, 1);
    if (closeOut) {
      // Results that cannot be printed still fail the run.
      EXPECT_EQ(result.out, "");
      EXPECT_EQ(result.ErrLines(), (std::vector<std::string>{missing, outLost}));
    } else {
      EXPECT_EQ(result.OutLines(), out);
      EXPECT_EQ(result.err, "");
    }
    for (int i = 0; i < kLogs; ++i) {
      const std::string path = dir.File("log" + std::to_string(i) + ".log");
      const std::string seen = AsSeenFrom(folder, "log" + std::to_string(i) + ".log");
      ExpectSameBytes(ReadFile(path + ".htm"), logs[i].Page(seen, false, 50), "page");
      ExpectSameBytes(ReadFile(path + ".R"), logs[i].ReverseText(), "reverse text");
    }
    for (const std::string& name : Entries(folder))
      EXPECT_FALSE(IsTemporary(name)) << "left behind: " << name;

    // On the descriptor itself, which the run above shows only when a line
    // happens to land in a file: while a page is written, the closed one
    // is the null device and the other still the pipe it was given.
    options.lowPriority = true;
    const auto tool = StartBatch({"--asc", "large.log"}, largeFolder, options);
    ASSERT_FALSE(StopWhileWriting(*tool, largeFolder, "large.log.htm").empty())
        << "the page was finished before it could be stopped";
    const std::string descriptors = "/proc/" + std::to_string(tool->pid()) + "/fd/";
    EXPECT_EQ(fs::read_symlink(descriptors + (closeOut ? "1" : "2")), "/dev/null");
    EXPECT_THAT(fs::read_symlink(descriptors + (closeOut ? "2" : "1")).string(),
                MatchesRegex("pipe:.*"));
    ::kill(tool->pid(), SIGTERM);
    ::kill(tool->pid(), SIGCONT);
    tool->Wait();
  }
}

TEST(HostileInputs, FileSizeLimitReached_EndsWithSIGXFSZOldPageKeptNoTemporaryFile) {
  // As `(ulimit -f 2048; tesvon-batch ...)`: the page grows past the limit,
  // and the system ends the tool with SIGXFSZ in the middle of it.
  TempDir dir(kAwkwardFolder);
  const std::string folder = dir.path().string();
  const std::string path = dir.File("input.log");
  WriteFile(path, LargeLog());
  WriteFile(path + ".htm", "earlier page\r\n");
  RunOptions limited;
  limited.fileSizeLimit = 1 << 20;
  limited.timeoutSeconds = 60;

  const ProgramResult result = RunBatch({"--asc", "input.log"}, folder, limited);

  ASSERT_FALSE(result.exited) << "exit status " << result.status << "\n" << result.err;
  EXPECT_EQ(result.signal, SIGXFSZ);
  EXPECT_EQ(ReadFile(path + ".htm"), "earlier page\r\n");
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"input.log", "input.log.htm"}));
}

TEST(HostileInputs, PrivatePageReplaced_NeverReadableByOthersAndPrivateAfterwards) {
  TempDir dir(kAwkwardFolder);
  const std::string folder = dir.path().string();
  const std::string path = dir.File("input.log");
  WriteFile(path, LargeLog());
  auto earlierPrivatePage = [&] {
    WriteFile(path + ".htm", "earlier private page\r\n");
    ASSERT_EQ(::chmod((path + ".htm").c_str(), 0600), 0);
  };

  // Every file in the folder but the log itself is looked at, as often as
  // the test can, from start to end; once, the tool is held in the middle
  // of the page so that its temporary file is surely seen.
  int temporariesSeen = 0;
  auto checkFolder = [&] {
    for (const std::string& name : Entries(folder)) {
      if (name == "input.log") continue;
      struct stat st {};
      if (::stat((folder + "/" + name).c_str(), &st) != 0) continue;  // just renamed
      EXPECT_EQ(st.st_mode & 0077, 0u) << name << " has mode " << std::oct << (st.st_mode & 07777);
      if (IsTemporary(name)) ++temporariesSeen;
    }
  };
  const auto [tool, temporary] = StartStoppedWhileWriting(
      {"--asc", "input.log"}, folder, "input.log.htm", earlierPrivatePage, checkFolder);
  ASSERT_TRUE(tool) << "every page was finished before it could be stopped";
  checkFolder();
  ::kill(tool->pid(), SIGCONT);
  while (tool->Running()) checkFolder();
  const ProgramResult result = tool->Wait();
  checkFolder();

  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_GE(temporariesSeen, 1);
  struct stat st {};
  ASSERT_EQ(::stat((path + ".htm").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_GT(st.st_size, 40 << 20);
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"input.log", "input.log.htm"}));
}

TEST(HostileInputs, RelativePathLongerThanTheSystemLimitOnceAbsolute_IsReadAndConverted) {
  // The tool starts in a folder whose path is about 3,000 bytes long and is
  // given a relative path of about 1,500 bytes: each fits the system's 4,096
  // bytes, their join does not.
  TempDir dir(kAwkwardFolder);
  const std::string part(200, 'd');
  std::string start = dir.path().string();
  while (start.size() < 3000) start += "/" + part;
  std::string relative;
  while (relative.size() < 1500) relative += part + "/";
  relative += "input.log";
  // Built where its paths are short, then moved into place.
  const SampleLog log = SampleLog::Make("A");
  fs::create_directories(start);
  fs::create_directories(dir.File("built/" + relative.substr(0, relative.rfind('/'))));
  WriteFile(dir.File("built/" + relative), log.Bytes());
  fs::rename(dir.File("built/" + part), start + "/" + part);
  const std::string seen = AsSeenFrom(start, relative);
  ASSERT_GT(seen.size(), 4096u);

  const ProgramResult result = RunBatch({"--asc", "--text", relative}, start);

  ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.OutLines(),
            (std::vector<std::string>{relative + ": 3 文書　10　行　読込ました",
                                      seen + ".htmを作成しました", seen + ".Rを作成しました"}));
  EXPECT_EQ(result.err, "");
  // The outputs are beside the log. Their full paths are too long to open,
  // so the tree is moved up first (which also lets the folder be removed).
  fs::rename(start + "/" + part, dir.File("moved"));
  const std::string near = dir.File("moved") + relative.substr(part.size());
  EXPECT_EQ(ReadFile(near + ".R"), log.ReverseText());
  const std::string page = ReadFile(near + ".htm");
  // The title names the whole absolute path.
  EXPECT_NE(page.find("<TITLE>" + AsPageText(Sjis(seen)) + "</TITLE>"), std::string::npos);
  EXPECT_EQ(Entries(near.substr(0, near.rfind('/'))),
            (std::vector<std::string>{"input.log", "input.log.R", "input.log.htm"}));
}

TEST(HostileInputs, StandardOutputOnAFullDisk_ReportedOnStandardErrorExitOne) {
  TempDir dir(kAwkwardFolder);
  const std::string folder = dir.path().string();
  const SampleLog log = SampleLog::Make("A");
  WriteFile(dir.File("input.log"), log.Bytes());
  const std::string reason =
      "tesvon-batch: 標準出力に書き込めませんでした。ディスクの空き容量が足りません。";
  RunOptions full;
  full.standardOutput = "/dev/full";
  full.timeoutSeconds = 60;

  const struct {
    std::vector<std::string> args;
    bool converts;
  } cases[] = {{{"--text", "input.log"}, true}, {{"--help"}, false}, {{"--version"}, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    fs::remove(dir.File("input.log.R"));
    const ProgramResult result = RunBatch(c.args, folder, full);
    ASSERT_TRUE(result.exited) << "ended by signal " << result.signal;
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.ErrLines(), std::vector<std::string>{reason});
    // The files are written all the same; only the report of them is lost.
    if (c.converts) {
      EXPECT_EQ(ReadFile(dir.File("input.log.R")), log.ReverseText());
    }
  }
}

}  // namespace
}  // namespace tesvon::testing
