#include "log/log_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "tests/core/log_fixtures.h"
#include "tests/fake_dialogs.h"
#include "tests/memory_limit.h"
#include "tests/test_files.h"
#include "text/text.h"
#include "ui/commands.h"

namespace tesvon::log {
namespace {

using testing::FakeDialogs;
using testing::Header;
using testing::KeyLine;
using testing::Log;
using testing::Sjis;
using testing::TempDir;
using testing::WriteFile;
using ui::MessageIcon;

using Numbers = std::vector<std::int64_t>;

// The part of a store that the exports read, for whole-store comparisons.
struct Snapshot {
  std::string path;
  std::string readPath;
  std::vector<std::string> lines;
  Numbers lineChars;
  std::int64_t docCount;
  Numbers docStart, lineCount, charCount, bandValue;

  bool operator==(const Snapshot&) const = default;
};

Snapshot Snap(const LogStore& store) {
  Snapshot s{store.SourcePath, store.ReadPath, {}, {}, store.DocCount, {}, {}, {}, {}};
  for (std::int64_t i = 0; i <= store.LineTotal; ++i) {
    s.lines.emplace_back(store.LogLines(i));
    s.lineChars.push_back(store.LogLines.Chars(i));
  }
  for (std::int64_t k = 0; k <= store.DocCount; ++k) {
    s.docStart.push_back(store.DocStart[k]);
    s.lineCount.push_back(store.DocLineCount[k]);
    s.charCount.push_back(store.DocCharCount[k]);
    if (k > 0) s.bandValue.push_back(store.DocBandValue[k]);
  }
  return s;
}

class LoadLogTest : public ::testing::Test {
 protected:
  // Writes the bytes to a file and loads it through the open command.
  void Load(const std::string& bytes, const std::string& name = "log.txt") {
    const std::string path = dir.File(name);
    WriteFile(path, bytes);
    dialogs.Clear();
    dialogs.openAnswers.push_back(path);
    ui::OpenLog(program, dialogs, dialogs);
  }

  TempDir dir{"tesvon load & 読込"};
  FakeDialogs dialogs;
  ui::Program program;
  LogStore& store = program.store;
};

const std::string kH1 =
    Header("001", "KAZ00421", "03/02", "  1204", "はじめまして、山歩きの会です");
const std::string kH2 = Header("002", "HRT10077", "03/02", "  2310", "Re: はじめまして");
const std::string kH3 = Header("003", "KAZ00421", "03/03", "   655", "Re^2: ありがとう");

TEST(IsHeaderCandidateTest, ChecksTheColumnPattern) {
  const std::string good = Header("007", "XYZ01234", "05/21", "   812", "Route notes");
  ASSERT_EQ(good.size(), 40u);
  struct Case {
    const char* what;
    std::string line;
    bool expected;
  } cases[] = {
      {"a header", good, true},
      {"31 characters", good.substr(0, 31), true},
      {"30 characters", good.substr(0, 30), false},
      {"two blanks and 7 in columns 1-3", "  7" + good.substr(3), true},
      {"blanks in every digit column", Header("   ", "ABC 123 ", "  / 1", "      ", "title"), true},
      {"japanese in free columns and title", Sjis("007日本 XYZ01234  05/21   812 検索ログの題名"),
       true},
      {"japanese title only two characters long", good.substr(0, 29) + Sjis("題名"), true},
      {"full-width digit in column 1", Sjis("０") + good.substr(1), false},
      {"lower-case letter in column 8", good.substr(0, 7) + "y" + good.substr(8), false},
      {"full-width capital in column 7", good.substr(0, 6) + Sjis("Ｘ") + good.substr(7), false},
      {"tab in column 10", good.substr(0, 9) + "\t" + good.substr(10), false},
      {"letter in column 28", good.substr(0, 27) + "x" + good.substr(28), false},
      {"no slash in column 19", good.substr(0, 18) + "-" + good.substr(19), false},
      {"double-byte character shifts the columns", Sjis("日") + good.substr(1), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsHeaderCandidate(c.line), c.expected) << c.what;
}

TEST_F(LoadLogTest, DividesALogIntoDocumentsAndTalliesThem) {
  Load(Log({"山歩き会議室 ログ", "", kH1, KeyLine(), "abc", "日本語", kH2, KeyLine(), kH3,
            KeyLine(), "x"}));
  EXPECT_EQ(dialogs.openCalls.size(), 1u);
  EXPECT_EQ(dialogs.openCalls[0].filters,
            (std::vector<FakeDialogs::Filter>{{"すべてのﾌｧｲﾙ (*.*)", {"*.*"}}}));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "3 文書　11　行　読込ました");
  EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::None);
  EXPECT_EQ(dialogs.messages[0].title, "Tesvon");

  EXPECT_EQ(store.SourcePath, dir.File("log.txt"));
  EXPECT_EQ(store.LineTotal, 11);
  EXPECT_EQ(store.LogLines(0), "");
  EXPECT_EQ(store.LogLines(3), Sjis(kH1));
  EXPECT_EQ(store.LogLines(11), "x");
  const Snapshot s = Snap(store);
  EXPECT_EQ(s.docCount, 3);
  EXPECT_EQ(s.docStart, (Numbers{3, 7, 9, 12}));
  // Preamble: 2 lines, 9 characters. Every count is the slot's own body
  // lines, the last document's included; a document without body lines has 0.
  EXPECT_EQ(s.lineCount, (Numbers{2, 2, 0, 1}));
  EXPECT_EQ(s.charCount, (Numbers{9, 6, 0, 1}));
  EXPECT_EQ(s.bandValue, (Numbers{1204, 2310, 655}));
}

TEST_F(LoadLogTest, CandidateWithoutKeyLineOpensNothingAndHidesTheNextLine) {
  const std::string candidate = Header("009", "ABC00001", "03/04", "    77", "no key follows");
  // The candidate's next line is a real header followed by a key line, but
  // it is never tested, so its document goes unrecognised.
  Load(Log({kH1, KeyLine(), candidate, kH2, KeyLine("x"), "body", kH3, "検索キー: ascii colon",
            "tail"}));
  EXPECT_EQ(dialogs.OnlyMessage(), "1 文書　9　行　読込ました");
  const Snapshot s = Snap(store);
  EXPECT_EQ(s.docStart, (Numbers{1, 10}));
  // Tallied in document 1: candidate, key line, "body", kH3 (a candidate
  // too), "tail"; not tallied: kH2 and the ascii-colon line read after them.
  const std::int64_t chars = 43 + 6 + 4 + 40 + 4;
  ASSERT_EQ(text::CharCount(Sjis(candidate)), 43);
  ASSERT_EQ(text::CharCount(Sjis(kH3)), 40);
  EXPECT_EQ(s.lineCount, (Numbers{0, 5}));
  EXPECT_EQ(s.charCount, (Numbers{0, chars}));
}

TEST_F(LoadLogTest, KeyCountsAnywhereInTheSecondLine) {
  Load(Log({kH1, "  xx 検索キー：", kH2, "検索キー:", kH3, "【検索キー：】"}));
  EXPECT_EQ(store.DocCount, 2);
  EXPECT_EQ(Snap(store).docStart, (Numbers{1, 5, 7}));
}

TEST_F(LoadLogTest, ReadsBandValuesFromColumns24To28) {
  struct Case {
    const char* size;  // columns 23-28
    std::int64_t value;
  } cases[] = {
      {"   123", 123}, {" 12.5 ", 12},    {" 13.5 ", 14},    {"      ", 0},
      {" abcd ", 0},   {"9-1234", -1234}, {"999999", 99999}, {"  -7 0", -7},
  };
  for (const auto& c : cases) {
    Load(Log({Header("001", "ABC00001", "01/01", c.size, "title"), KeyLine()}));
    ASSERT_EQ(store.DocCount, 1) << c.size;
    EXPECT_EQ(store.DocBandValue[1], c.value) << "\"" << c.size << "\"";
  }
}

TEST_F(LoadLogTest, EdgeFilesLoad) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string message;
    Numbers docStart, lineCount;
  } cases[] = {
      {"empty file", "", "0 文書　0　行　読込ました", {1}, {0}},
      {"no documents", Log({"a", "b", "c"}), "0 文書　3　行　読込ました", {4}, {3}},
      {"LF only",
       "a\n" + Sjis(kH1) + "\n" + Sjis(KeyLine()) + "\nbody\n",
       "1 文書　4　行　読込ました",
       {2, 5},
       {1, 1}},
      {"CR only",
       "a\r" + Sjis(kH1) + "\r" + Sjis(KeyLine()) + "\rbody",
       "1 文書　4　行　読込ました",
       {2, 5},
       {1, 1}},
      {"header candidate as the last line",
       Log({kH1, KeyLine(), "body", kH2}),
       "1 文書　4　行　読込ました",
       {1, 5},
       {0, 2}},
      {"only a header candidate", Sjis(kH1), "0 文書　1　行　読込ました", {2}, {1}},
  };
  for (const auto& c : cases) {
    Load(c.bytes);
    EXPECT_EQ(dialogs.OnlyMessage(), c.message) << c.what;
    const Snapshot s = Snap(store);
    EXPECT_EQ(s.docStart, c.docStart) << c.what;
    EXPECT_EQ(s.lineCount, c.lineCount) << c.what;
  }
}

TEST_F(LoadLogTest, LastDocumentCountsAllItsBodyLines) {
  // The last document has no header after it, so nothing is taken off its
  // count; every earlier slot loses only the next document's header.
  const auto body = [](int n) {
    std::string bytes;
    for (int i = 1; i <= n; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
    Numbers lineCount;
  } cases[] = {
      {"one document, 7 body lines", Log({kH1, KeyLine()}) + body(7), {0, 7}},
      {"one document, 1 body line", Log({kH1, KeyLine()}) + body(1), {0, 1}},
      {"one document, no body", Log({kH1, KeyLine()}), {0, 0}},
      {"last document after one with a body",
       Log({"pre", kH1, KeyLine()}) + body(3) + Log({kH2, KeyLine()}) + body(2),
       {1, 3, 2}},
      {"empty last document after one with a body",
       Log({kH1, KeyLine()}) + body(4) + Log({kH2, KeyLine()}),
       {0, 4, 0}},
  };
  for (const auto& c : cases) {
    Load(c.bytes);
    EXPECT_EQ(Snap(store).lineCount, c.lineCount) << c.what;
  }
}

TEST_F(LoadLogTest, ManyDocumentsLoadWhole) {
  // 20000 documents: tables of more than 128 KiB, which come from huge pages.
  for (const int documents : {600, 601, 650, 5000, 20000}) {
    std::string bytes = Sjis("preamble") + "\r\n";
    for (int k = 1; k <= documents; ++k) {
      std::string number = std::to_string(k % 1000);
      number.insert(0, 3 - number.size(), '0');
      bytes += Sjis(Header(number, "ABC00001", "01/01", "   " + number, "題名")) + "\r\n";
      bytes += Sjis(KeyLine()) + "\r\nbody\r\n";
    }
    Load(bytes);
    ASSERT_EQ(store.DocCount, documents);
    EXPECT_EQ(store.LineTotal, 1 + 3 * documents);
    EXPECT_EQ(store.DocStart[documents - 1], 1 + 3 * (documents - 1) + 1);
    EXPECT_EQ(store.DocStart[documents], store.LineTotal + 1);
    EXPECT_EQ(store.DocLineCount[documents - 1], 1);
    EXPECT_EQ(store.DocLineCount[documents], 1);
    EXPECT_EQ(store.DocBandValue[documents], documents % 1000);
    for (int k = 1; k <= documents; ++k) {
      ASSERT_EQ(store.DocStart[k - 1], 3 * k - 1) << k;
      ASSERT_EQ(store.DocBandValue[k], k % 1000) << k;
    }
    EXPECT_EQ(dialogs.OnlyMessage(), std::to_string(documents) + " 文書　" +
                                         std::to_string(store.LineTotal) + "　行　読込ました");
  }
}

TEST_F(LoadLogTest, ReloadingReplacesEverything) {
  Load(Log({"pre", kH1, KeyLine(), "a", "b", kH2, KeyLine(), "c"}), "long.txt");
  const Snapshot first = Snap(store);
  Load(Log({"pre", kH1, KeyLine(), "a", "b", kH2, KeyLine(), "c"}), "long.txt");
  EXPECT_EQ(Snap(store), first);

  Load(Log({kH3, KeyLine()}), "short.txt");
  EXPECT_EQ(store.LineTotal, 2);
  EXPECT_EQ(store.LogLines(3), "");
  EXPECT_EQ(Snap(store).docStart, (Numbers{1, 3}));
  EXPECT_EQ(store.SourcePath, dir.File("short.txt"));
}

TEST_F(LoadLogTest, CancelAndUnreadableFilesKeepTheStore) {
  Load(Log({kH1, KeyLine(), "body"}));
  const Snapshot loaded = Snap(store);

  dialogs.Clear();
  ui::OpenLog(program, dialogs, dialogs);  // no answer queued: the user cancels
  EXPECT_EQ(dialogs.openCalls.size(), 1u);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(Snap(store), loaded);

  std::filesystem::create_directory(dir.path() / "folder");
  struct Failure {
    std::string path;
    std::string reason;
  };
  std::vector<Failure> failures = {
      {dir.File("missing.txt"), "ファイルまたはフォルダが見つかりません。"},
      {dir.File("folder"), "指定した名前はフォルダです。"},
  };
  for (const std::string& path : testing::NotRegularFiles(dir))
    failures.push_back(
        {path, "通常のファイルではありません（パイプやデバイスは読み込めません）。"});
  for (const auto& f : failures) {
    dialogs.Clear();
    dialogs.openAnswers.push_back(f.path);
    ui::OpenLog(program, dialogs, dialogs);
    ASSERT_EQ(dialogs.messages.size(), 1u) << f.path;
    EXPECT_EQ(dialogs.messages[0].text, f.path + "を読み込めませんでした。" + f.reason);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(Snap(store), loaded) << f.path;
    EXPECT_FALSE(ui::LoadLogFile(store, f.path, dialogs));
  }
}

TEST_F(LoadLogTest, OutOfMemoryKeepsThePreviousLogAndSaysSo) {
  if (!testing::kAddressSpaceLimitWorks)
    GTEST_SKIP() << "AddressSanitizer's own reservations leave no address-space limit";
  Load(Log({kH1, KeyLine(), "body"}));
  const Snapshot loaded = Snap(store);
  // 8 Mi empty lines: 8 MiB of bytes, but 64 MiB of line table.
  const std::string path = dir.File("lines.txt");
  WriteFile(path, std::string(std::size_t{8} << 20, '\n'));
  dialogs.Clear();
  bool result = true;
  {
    const testing::AddressSpaceLimit limit(std::uint64_t{32} << 20);
    result = static_cast<bool>(ui::LoadLogFile(store, path, dialogs));
  }
  EXPECT_FALSE(result);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, path + "を読み込めませんでした。メモリが足りません。");
  EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
  EXPECT_EQ(Snap(store), loaded);
}

TEST_F(LoadLogTest, RelativePathIsReadAsGivenAndShownAbsolute) {
  WriteFile(dir.File("rel.txt"), Log({kH1, KeyLine(), "body"}));
  const std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const bool loaded = static_cast<bool>(ui::LoadLogFile(store, "rel.txt", dialogs));
  std::filesystem::current_path(saved);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(store.ReadPath, "rel.txt");
  EXPECT_EQ(store.SourcePath, dir.File("rel.txt"));
  EXPECT_EQ(store.DocCount, 1);
}

TEST_F(LoadLogTest, AnyBytesLoadAndKeepTheirValues) {
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 7919) % 251);
  bytes += std::string(1000, '\0');
  Load(bytes);
  std::string joined;
  for (std::int64_t i = 1; i <= store.LineTotal; ++i) joined += store.LogLines(i);
  std::string expected;
  for (char c : bytes)
    if (c != '\r' && c != '\n') expected += c;
  EXPECT_EQ(joined, expected);
}

// Every line keeps its character count, the count of a line too long for the
// table to keep it included, whichever way the file was read.
TEST(IndexLinesTest, EveryLineKnowsItsCharacterCount) {
  const std::int64_t kept = (std::int64_t{1} << 22) - 1;  // the most the table keeps
  const std::string inputs[] = {
      "\x82\xa0\x82\r\n\x82\x82\x82\na\x81\x40"
      "b\r\r\n" +
          std::string(130, '\x95') + "\n\xfc",
      std::string(static_cast<std::size_t>(kept) - 1, 'a') + "\r\n" +
          std::string(static_cast<std::size_t>(kept), 'b') + "\r\n" +
          std::string(static_cast<std::size_t>(kept) + 1, 'c') + "\n" +
          Sjis(std::string(static_cast<std::size_t>(kept) / 3 + 5, 'x')) + "\x82\xa0\x82\xa0\x82",
  };
  for (const std::string& bytes : inputs) {
    TempDir dir;
    const std::string path = dir.File("log.txt");
    WriteFile(path, bytes);
    platform::LineFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    for (const std::size_t split : {std::size_t{0}, bytes.size() / 2}) {
      LogStore store;
      IndexLines(store, reader.Buffer(), split);
      ASSERT_GT(store.LineTotal, 2);
      EXPECT_EQ(store.LogLines.Chars(0), 0);
      EXPECT_EQ(store.LogLines.Chars(store.LineTotal + 1), 0);
      for (std::int64_t i = 1; i <= store.LineTotal; ++i)
        ASSERT_EQ(store.LogLines.Chars(i), text::CharCount(store.LogLines(i)))
            << "line " << i << " split " << split;
    }
  }
}

// The loader reads a large file's lines in two parts at once. Wherever the
// parts meet, the store must be the one a single pass gives.
TEST(IndexLinesTest, EveryPlaceThePartsMeetGivesTheSameStore) {
  const std::string header1 = Sjis(Header("001", "ABC12345", "01/02", " 00100", "最初"));
  const std::string header2 = Sjis(Header("002", "XYZ00001", "03/04", " 00200", "二番目の話題"));
  const std::string header3 = Sjis(Header("003", "QRS99999", "05/06", "  12.5", "三"));
  const std::string key = Sjis(KeyLine());
  const std::string inputs[] = {
      // Documents, a candidate whose next line hides a real header, a
      // candidate without a key, and a candidate as the very last line.
      Log({"前書き", "２行目"}) + header1 + "\r\n" + key + "\r\n" + Sjis("本文") + "\r\n" +
          header2 + "\r\n" + header1 + "\r\n" + key + "\r\n" + "\r\n" + header3 + "\r\n" +
          Sjis("キーなし") + "\r\n" + header2 + "\r\n" + key + "\r\n" + header3,
      // Every kind of line end, a lead byte just before a line end, long
      // lines across 64-byte blocks, empty lines, a lone CR before a header.
      header1 + "\r" + key + "\n" + std::string(150, 'x') + "\r\n\r\n\n\r" + "\x82\r\n" +
          "\x82\xa0\x82\xa2" + std::string(100, '\x82') + "\r" + header2 + "\n" + key + "\r\n" +
          Sjis(std::string(70, 'a') + "あいうえお") + "\n\n" + header3 + "\r\n" + key,
      // No line end at all, and a file of line ends only.
      header1,
      "\r\n\r\n\n\r\r\n",
  };
  for (const std::string& bytes : inputs) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    TempDir dir;
    const std::string path = dir.File("log.txt");
    WriteFile(path, bytes);
    platform::LineFileReader reader;
    ASSERT_TRUE(reader.Open(path));
    const auto buffer = reader.Buffer();
    reader.Close();

    LogStore whole;
    IndexLines(whole, buffer, 0);
    const Snapshot want = Snap(whole);
    for (std::size_t split = 1; split <= bytes.size(); ++split) {
      SCOPED_TRACE(split);
      LogStore parts;
      IndexLines(parts, buffer, split);
      ASSERT_EQ(Snap(parts), want);
    }
  }
}

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A log of about `size` bytes, large enough to be read in two halves, of
// documents with CR LF and lone LF line ends and double-byte text.
std::string LargeLog(std::size_t size) {
  const std::string header = Sjis(Header("001", "ABC12345", "01/02", " 00100", "題名"));
  const std::string key = Sjis(KeyLine());
  std::string documents;
  while (documents.size() < size) {
    documents += header + "\r\n" + key + "\r\n";
    for (int i = 0; i < 40; ++i) documents += Sjis("本文の行<&>") + std::to_string(i) + "\n\r\n";
  }
  return documents;
}

// The store that one pass over the file at `path`, as it is now, gives, with
// the paths of `loaded`.
Snapshot OnePass(const std::string& path, const LogStore& loaded) {
  platform::LineFileReader reader;
  EXPECT_TRUE(reader.Open(path));
  LogStore whole;
  IndexLines(whole, reader.Buffer(), 0);
  whole.SourcePath = loaded.SourcePath;
  whole.ReadPath = loaded.ReadPath;
  EXPECT_GT(whole.DocCount, 1000);
  return Snap(whole);
}

// A large log's lines are found on the threads that read its halves, a
// stretch at a time: the store must be the one a single pass over the whole
// file gives, wherever its line ends fall against the stretches and halves.
TEST(LoadLogFileTest, ALargeLogReadInHalvesGivesTheStoreOfOnePass) {
  const std::string documents = LargeLog(10 * kMiB);
  // Where the reading's stretches (2 MiB each) and halves meet, and where
  // the first half's reading of lines stops short of the second.
  const std::size_t size = documents.size();
  const std::size_t second = (size / 2) & ~(2 * kMiB - 1);
  std::vector<std::size_t> edges;
  for (std::size_t at = 2 * kMiB; at < size; at += 2 * kMiB) edges.push_back(at);
  edges.push_back((second & ~std::size_t{63}) - 64);
  edges.push_back((second & ~std::size_t{63}) - 63);
  const auto place = [&](std::string bytes, std::size_t at, std::string_view what) {
    bytes.replace(at - what.size() / 2, what.size(), what);
    return bytes;
  };
  std::vector<std::pair<std::string, std::string>> inputs;
  for (const std::string_view what : {"\r\n", "\r\r", "\n\n", "ab", "\x82\r\n\xA0"}) {
    std::string bytes = documents;
    for (const std::size_t at : edges) bytes = place(bytes, at, what);
    inputs.emplace_back(::testing::PrintToString(std::string(what)) + " at every edge", bytes);
  }
  // A CR that ends the first half, whose LF opens the second; and a second
  // half of one line without an end, which no thread can split.
  inputs.emplace_back("CR LF across the halves", place(documents, second, "\r\n"));
  inputs.emplace_back("one last line",
                      documents.substr(0, second - 10) + "\r\n" + std::string(size - second, 'z'));
  // Lines longer than a stretch, whose ends are searched for a stretch at a
  // time: the line ends in [from, to) made spaces.
  const auto joined = [](std::string bytes, std::size_t from, std::size_t to) {
    std::replace_if(
        bytes.begin() + static_cast<std::ptrdiff_t>(from),
        bytes.begin() + static_cast<std::ptrdiff_t>(to),
        [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return bytes;
  };
  std::string across = documents;
  for (std::size_t at = 2 * kMiB; at < size; at += 4 * kMiB)
    across = joined(across, at - kMiB - 7, std::min(size, at + 3 * kMiB / 2));
  inputs.emplace_back("lines of over a stretch across every edge", across);
  // Each begun in the stretch before an edge and ended by a CR LF across it.
  std::string endingAt = documents;
  for (const std::size_t edge : edges) endingAt = joined(endingAt, edge - 3 * kMiB / 2, edge);
  for (const std::size_t edge : edges) endingAt = place(endingAt, edge, "\r\n");
  inputs.emplace_back("lines of over half a stretch ending at every edge", endingAt);
  inputs.emplace_back("lines of several stretches in each half",
                      joined(joined(documents, kMiB, second - kMiB), second + kMiB, size - kMiB));
  inputs.emplace_back("the second half opening in a line of several stretches",
                      joined(documents, second - kMiB, second + 5 * kMiB));
  inputs.emplace_back("no line end before the last stretch", joined(documents, 0, size - 2 * kMiB));

  TempDir dir;
  for (const auto& [what, bytes] : inputs) {
    SCOPED_TRACE(what);
    const std::string path = dir.File("big.log");
    WriteFile(path, bytes);
    LogStore loaded;
    ASSERT_TRUE(LoadLogFile(loaded, path));
    ASSERT_TRUE(Snap(loaded) == OnePass(path, loaded));
  }
}

// Changes the file being read once, on the thread that reads half `half`,
// just after that half's first stretch arrived.
class ChangeWhileRead final : public platform::ReadListener {
 public:
  ChangeWhileRead(int half, std::function<bool()> change)
      : half_(half), change_(std::move(change)) {}
  void Halves(std::size_t /*second*/) override {}
  void Arrived(int which, const std::shared_ptr<const platform::FileBytes>& /*bytes*/,
               std::size_t /*begin*/, std::size_t /*end*/) override {
    if (which == half_ && !tried_.exchange(true)) changed_ = change_();
  }
  bool changed() const { return changed_; }

 private:
  const int half_;
  const std::function<bool()> change_;
  std::atomic<bool> tried_{false};
  std::atomic<bool> changed_{false};
};

// Someone else may cut a log short or add to it while it is read. The store
// then holds the file as one pass over it would find it afterwards: every
// byte read is kept where it was, none past the end, and what the file grew
// by is read too. Some of these take the halves' lines; the others have them
// found again from the final bytes.
TEST(LoadLogFileTest, ALargeLogChangedWhileReadGivesTheStoreOfItsFinalBytes) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "read in halves on two cores only";
  const std::string documents = LargeLog(10 * kMiB);
  const std::size_t second = (documents.size() / 2) & ~(2 * kMiB - 1);
  const std::string more = LargeLog(3 * kMiB);
  struct Case {
    const char* what;
    int half;                  // whose first stretch is followed by the change
    std::size_t cutTo;         // the size the file is cut to, or 0
    std::string_view grownBy;  // bytes added at the end
  } cases[] = {
      // The first half's reading stops a megabyte into its second stretch,
      // in the middle of a line; the second half read past that end.
      {"cut short in the first half", 0, 3 * kMiB + 17, {}},
      // The halves' lines are kept; the second part's last line loses its
      // end.
      {"cut short in the second half", 1, second + 3 * kMiB + 5, {}},
      // The file outgrows the buffer of its old size.
      {"grown while read", 1, 0, more},
      {"grown by one byte", 0, 0, "x"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("big.log");
    WriteFile(path, documents);
    ChangeWhileRead change(c.half, [&] {
      std::error_code error;
      if (c.cutTo > 0) std::filesystem::resize_file(path, c.cutTo, error);
      if (error) return false;
      if (c.grownBy.empty()) return true;
      std::ofstream out(path, std::ios::binary | std::ios::app);
      out.write(c.grownBy.data(), static_cast<std::streamsize>(c.grownBy.size()));
      return static_cast<bool>(out.flush());
    });
    LogStore loaded;
    ASSERT_TRUE(LoadLogFile(loaded, path, &change));
    if (!change.changed()) GTEST_SKIP() << "this system does not let a file being read change";
    const std::string final = testing::ReadFile(path);
    ASSERT_EQ(final.size(), c.cutTo > 0 ? c.cutTo : documents.size() + c.grownBy.size());
    ASSERT_TRUE(Snap(loaded) == OnePass(path, loaded));
    ASSERT_EQ(loaded.LogLines(loaded.LineTotal),
              std::string_view(final).substr(final.rfind('\n') + 1));
  }
}

TEST_F(LoadLogTest, TalliesHoldAcrossLongStretchesBetweenHeaders) {
  // Between two header candidates the loader keeps only how many lines and
  // characters lie between them, in as few bytes as the numbers need; bodies
  // of very different sizes, in single- and double-byte characters, check
  // every width of those numbers, read in one part and in two.
  struct Body {
    int lines;
    std::string line;  // in code page 932
    std::int64_t chars;
  } bodies[] = {
      {0, "", 0},
      {1, std::string(200, 'a'), 200},
      {130, Sjis("本文") + "x", 3},
      {20000, Sjis("長い本文の行") + "0123", 10},
      {1, Sjis(std::string(1'500'000, 'z') + "あ") + std::string(1'500'000, '\xB1'), 3'000'001},
      {3, "", 0},
  };
  const std::string candidate = Sjis(Header("009", "ABC00001", "03/04", "    77", "no key"));
  std::string bytes = Sjis("前書き") + "\r\n";
  Numbers lineCount{1};
  Numbers charCount{3};
  int k = 0;
  for (const Body& body : bodies) {
    bytes += Sjis(Header("001", "ABC12345", "01/02", std::to_string(100000 + k++), "題名")) +
             "\r\n" + Sjis(KeyLine()) + "\r\n";
    for (int i = 0; i < body.lines; ++i) bytes += body.line + "\r\n";
    lineCount.push_back(body.lines);
    charCount.push_back(body.lines * body.chars);
  }
  // A candidate that opens nothing, in the last document: it counts as a
  // body line, the line read after it does not.
  bytes += candidate + "\r\n" + "tail\r\n";
  lineCount.back() += 1;
  charCount.back() += text::CharCount(candidate);

  WriteFile(dir.File("log.txt"), bytes);
  platform::LineFileReader reader;
  ASSERT_TRUE(reader.Open(dir.File("log.txt")));
  for (const std::size_t split : {std::size_t{0}, bytes.size() / 3, bytes.size() / 2}) {
    SCOPED_TRACE(split);
    LogStore parts;
    IndexLines(parts, reader.Buffer(), split);
    const Snapshot s = Snap(parts);
    EXPECT_EQ(s.docCount, 6);
    EXPECT_EQ(s.lineCount, lineCount);
    EXPECT_EQ(s.charCount, charCount);
  }
}

TEST(IndexLinesTest, PartsOfManyLinesJoinWherePartsMeetInATableBlock) {
  // The table of lines is kept in blocks of 262144 lines; the second part's
  // blocks are taken over shifted by the room left in the first part's last
  // block. A first part ending anywhere around block ends, and a second part
  // spanning several blocks, must give the lines a single part gives.
  constexpr int kBlock = 1 << 18;
  constexpr int kLines = 3 * kBlock + 100;
  std::string bytes;
  std::vector<std::size_t> starts;
  for (int i = 0; i < kLines; ++i) {
    starts.push_back(bytes.size());
    bytes += std::to_string(i) + (i % 3 == 0 ? "\n" : "\r\n");
  }
  TempDir dir;
  WriteFile(dir.File("log.txt"), bytes);
  platform::LineFileReader reader;
  ASSERT_TRUE(reader.Open(dir.File("log.txt")));
  LogStore whole;
  IndexLines(whole, reader.Buffer(), 0);
  const Snapshot want = Snap(whole);
  ASSERT_EQ(whole.LineTotal, kLines);
  // The first part ends after this many lines.
  for (const int firstLines : {1, kBlock - 1, kBlock, kBlock + 1, 2 * kBlock + 3, kLines - 1}) {
    SCOPED_TRACE(firstLines);
    LogStore parts;
    IndexLines(parts, reader.Buffer(), starts[static_cast<std::size_t>(firstLines)] - 1);
    EXPECT_EQ(Snap(parts), want);
  }
}

TEST_F(LoadLogTest, ALargeLogReadInTwoPartsLoadsAsInOne) {
  // Over a megabyte, so a machine with two cores splits it; the store is
  // compared with one read in a single part.
  std::string bytes = Log({"前書き"});
  for (int k = 0; k < 7000; ++k) {
    const std::string number = std::to_string(100 + k % 900);
    bytes += Sjis(Header(number, "ABC12345", "01/02", " 00" + number, "題名")) + "\r\n";
    bytes += k % 7 == 0 ? Sjis("キーなし") + "\r\n" : Sjis(KeyLine()) + "\r\n";
    for (int j = 0; j < k % 5; ++j) bytes += Sjis("本文の行です。長めの行もあります。") + "\r\n";
    bytes += std::string(static_cast<std::size_t>(k % 90), 'z') + "\r\n";
  }
  ASSERT_GT(bytes.size(), std::size_t{1} << 20);
  Load(bytes);
  const std::string path = dir.File("log.txt");
  platform::LineFileReader reader;
  ASSERT_TRUE(reader.Open(path));
  LogStore single;
  single.SourcePath = path;
  single.ReadPath = path;
  IndexLines(single, reader.Buffer(), 0);
  EXPECT_EQ(Snap(store), Snap(single));
  EXPECT_GT(store.DocCount, 5000);
}

}  // namespace
}  // namespace tesvon::log
