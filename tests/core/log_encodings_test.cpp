// Logs saved as UTF-8 or EUC-JP: which encoding a log is read in, the UTF-8
// byte order mark, UTF-16 refused, and the outputs of one log saved in each
// encoding.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "export/html_page.h"
#include "export/html_text.h"
#include "export/reverse_text.h"
#include "platform/code_page.h"
#include "platform/file_errors.h"
#include "tests/core/export_fixture.h"
#include "text/text.h"
#include "ui/commands.h"
#include "ui/messages.h"

namespace tesvon::log {
namespace {

using testing::Header;
using testing::ReadFile;
using testing::Sjis;
using testing::WriteFile;
using text::Encoding;

// Lines written in UTF-8, saved in `encoding` with CR LF.
std::string Saved(const std::vector<std::string>& utf8Lines, Encoding encoding) {
  std::string bytes;
  for (const std::string& line : utf8Lines)
    bytes += platform::Utf8ToEncoding(line, encoding) + "\r\n";
  return bytes;
}

// A log of three documents whose text every encoding holds: kanji, kana,
// half-width katakana, markup, a long key line and a body line of 60
// characters.
std::vector<std::string> ForumLines() {
  return {"山歩き会議室 ログ",
          Header("001", "ABC00001", "05/21", "   812", "はじめまして、ﾃﾝﾄ泊の計画"),
          "検索キー： 登山 入門 装備 地図 雨具 縦走 天気",
          "本文です。<b>太字</b> & ｶﾒﾗ",
          "山歩きの会です。週末に行ってきます。天気が崩れたら引き返す予定です。地図とコンパス",
          Header("002", "XYZ01234", "05/22", "    12", "Re: はじめまして"),
          "検索キー：",
          Header("003", "QQQ00009", "05/23", "  7.5 ", "三番目"),
          "  12/03 検索キー：はじめ",
          "",
          "では、また。"};
}

struct Loaded {
  bool ok = false;
  std::string message;
  LogStore store;
};

Loaded LoadBytes(const testing::TempDir& dir, const std::string& bytes,
                 const std::string& name = "forum.log") {
  const std::string path = dir.File(name);
  WriteFile(path, bytes);
  testing::FakeDialogs dialogs;
  Loaded loaded;
  loaded.ok = static_cast<bool>(ui::LoadLogFile(loaded.store, path, dialogs));
  loaded.message = dialogs.OnlyMessage();
  return loaded;
}

TEST(LogEncodingTest, ReadInTheFirstEncodingThatHoldsADocument) {
  const std::string sjisHeader = Header("001", "ABC00001", "05/21", "   812", "題名");
  const std::string utf8Document =
      Header("002", "ABC00002", "05/21", "   812", "題名") + "\r\n検索キー： 本文\r\n";
  const std::string eucDocument = Saved(
      {Header("003", "ABC00003", "05/21", "   812", "題名"), "検索キー： 本文"}, Encoding::EucJp);
  struct Row {
    const char* name;
    std::string bytes;
    Encoding encoding;
    std::int64_t documents;
  };
  const Row rows[] = {
      {"Shift_JIS", Saved(ForumLines(), Encoding::ShiftJis), Encoding::ShiftJis, 3},
      {"UTF-8", Saved(ForumLines(), Encoding::Utf8), Encoding::Utf8, 3},
      {"EUC-JP", Saved(ForumLines(), Encoding::EucJp), Encoding::EucJp, 3},
      // Text pasted in from elsewhere is body text of a Shift_JIS log.
      {"Shift_JIS holding a UTF-8 and an EUC-JP document in its body",
       Saved({sjisHeader, "検索キー：", "本文"}, Encoding::ShiftJis) + utf8Document + eucDocument,
       Encoding::ShiftJis, 1},
      {"UTF-8 holding an EUC-JP document", utf8Document + eucDocument, Encoding::Utf8, 1},
      {"no document in any encoding", "本文だけ\r\n検索キー：\r\n" + Sjis("検索キー：") + "\r\n",
       Encoding::ShiftJis, 0},
      {"a UTF-8 header whose next line lacks the key",
       Header("002", "ABC00002", "05/21", "   812", "題名") + "\r\n本文\r\n検索キー：\r\n",
       Encoding::ShiftJis, 0},
      {"empty", "", Encoding::ShiftJis, 0},
  };
  testing::TempDir dir("tesvon 文字コード");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Loaded loaded = LoadBytes(dir, row.bytes);
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(loaded.store.LogEncoding, row.encoding);
    EXPECT_EQ(loaded.store.DocCount, row.documents);
    EXPECT_EQ(loaded.store.LogLines.TextEncoding(), row.encoding);
  }
}

TEST(LogEncodingTest, ADocumentOfAnEarlierEncodingFarIntoTheLogStillDecides) {
  // The log's start suggests one encoding, which is read first (while the
  // log is read, for one of 8 MiB or more); a document of an encoding tried
  // before it, far past that start, still decides.
  const auto documents = [](Encoding encoding, std::size_t bytes) {
    std::string log;
    for (int k = 0; log.size() < bytes; ++k)
      log +=
          Saved({Header("001", "ABC00001", "05/21", "   812", "題名"), "検索キー： 山",
                 "本文です。山歩きの会です。週末に行ってきます。天気が崩れたら引き返す予定です。"},
                encoding);
    return log;
  };
  const std::string sjisDocument = Saved(
      {Header("999", "ABC00001", "05/21", "   812", "題名"), "検索キー："}, Encoding::ShiftJis);
  const std::string utf8Document =
      Saved({Header("998", "ABC00001", "05/21", "   812", "題名"), "検索キー："}, Encoding::Utf8);
  struct Row {
    const char* name;
    std::string bytes;
    Encoding encoding;
  };
  for (const std::size_t size : {std::size_t{3} << 20, std::size_t{9} << 20}) {
    const Row rows[] = {
        {"UTF-8, then Shift_JIS", documents(Encoding::Utf8, size) + sjisDocument,
         Encoding::ShiftJis},
        {"EUC-JP, then UTF-8", documents(Encoding::EucJp, size) + utf8Document, Encoding::Utf8},
        {"EUC-JP, then Shift_JIS", documents(Encoding::EucJp, size) + sjisDocument,
         Encoding::ShiftJis},
        // A byte in no UTF-8 text, but no Shift_JIS document.
        {"UTF-8 with a stray byte", documents(Encoding::Utf8, size) + "\xFF\r\n", Encoding::Utf8},
    };
    testing::TempDir dir("tesvon 文字コード");
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(size >> 20) + " MiB");
      const Loaded loaded = LoadBytes(dir, row.bytes);
      ASSERT_TRUE(loaded.ok);
      EXPECT_EQ(loaded.store.LogEncoding, row.encoding);
    }
  }
}

TEST(LogEncodingTest, EveryTallyIsTheSameInEachEncoding) {
  testing::TempDir dir("tesvon 文字コード");
  const Loaded sjis = LoadBytes(dir, Saved(ForumLines(), Encoding::ShiftJis));
  ASSERT_EQ(sjis.store.DocCount, 3);
  for (const Encoding encoding : {Encoding::Utf8, Encoding::EucJp}) {
    const Loaded other = LoadBytes(dir, Saved(ForumLines(), encoding));
    EXPECT_EQ(other.message, sjis.message);
    const LogStore& a = sjis.store;
    const LogStore& b = other.store;
    ASSERT_EQ(b.LineTotal, a.LineTotal);
    for (std::int64_t i = 1; i <= a.LineTotal; ++i)
      EXPECT_EQ(b.LogLines.Chars(i), a.LogLines.Chars(i)) << "line " << i;
    for (std::int64_t k = 0; k <= a.DocCount; ++k) {
      EXPECT_EQ(b.DocStart[k], a.DocStart[k]) << k;
      EXPECT_EQ(b.DocLineCount[k], a.DocLineCount[k]) << k;
      EXPECT_EQ(b.DocCharCount[k], a.DocCharCount[k]) << k;
      EXPECT_EQ(b.DocBandValue[k], a.DocBandValue[k]) << k;
    }
  }
}

TEST(LogEncodingTest, ALargeLogReadInHalvesGivesTheStoreOfOneReading) {
  // Over 8 MiB: read in two halves, each finding its lines while it is read
  // in the encoding its first stretch suggests.
  std::vector<std::string> lines;
  for (int k = 0; k < 40000; ++k) {
    const std::string number = std::to_string(100 + k % 900);
    lines.push_back(Header(number, "ABC00001", "05/21", "   " + number, "題名 ﾃﾝﾄ " + number));
    lines.push_back("検索キー： 登山 入門 装備 地図 雨具 縦走 天気");
    for (int j = 0; j < 4; ++j) lines.push_back("本文です。山歩きの会です。<b>太字</b> & ｶﾒﾗ");
  }
  testing::TempDir dir("tesvon 大きなログ");
  std::vector<std::int64_t> sjisChars;
  // A byte order mark is skipped by the first half as by one reading: the
  // header just after it opens the first document.
  const struct {
    Encoding encoding;
    bool marked;
  } rows[] = {{Encoding::ShiftJis, false},
              {Encoding::Utf8, false},
              {Encoding::EucJp, false},
              {Encoding::Utf8, true}};
  for (const auto& [encoding, marked] : rows) {
    SCOPED_TRACE(std::string(marked ? "marked " : "") + std::to_string(static_cast<int>(encoding)));
    const std::string bytes =
        (marked ? std::string(text::Utf8ByteOrderMark) : "") + Saved(lines, encoding);
    ASSERT_GT(bytes.size(), std::size_t{8} << 20);
    const Loaded loaded = LoadBytes(dir, bytes);
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.store.LogEncoding, encoding);
    EXPECT_EQ(loaded.store.DocCount, 40000);
    EXPECT_EQ(loaded.store.LineTotal, 240000);
    EXPECT_EQ(loaded.store.DocStart[0], 1);
    EXPECT_EQ(loaded.store.LogLines(1), platform::Utf8ToEncoding(lines[0], encoding));
    // The same bytes read in one part, in the encoding the loader chose.
    platform::LineFileReader reader;
    ASSERT_TRUE(reader.Open(dir.File("forum.log")));
    LogStore one;
    IndexLines(one, reader.Buffer(), 0, encoding);
    for (std::int64_t k = 0; k <= one.DocCount; ++k) {
      ASSERT_EQ(loaded.store.DocStart[k], one.DocStart[k]) << k;
      ASSERT_EQ(loaded.store.DocCharCount[k], one.DocCharCount[k]) << k;
      ASSERT_EQ(loaded.store.DocLineCount[k], one.DocLineCount[k]) << k;
    }
    // And the characters of each document, as the Shift_JIS log has them.
    if (encoding == Encoding::ShiftJis)
      sjisChars.assign(one.DocCharCount.begin(), one.DocCharCount.begin() + one.DocCount + 1);
    EXPECT_TRUE(std::equal(sjisChars.begin(), sjisChars.end(), one.DocCharCount.begin()));
  }
}

TEST(LogEncodingTest, AUtf8ByteOrderMarkBelongsToNoLine) {
  testing::TempDir dir("tesvon 文字コード");
  const std::string header = Header("001", "ABC00001", "05/21", "   812", "題名");
  const std::string log = header + "\r\n検索キー： 山\r\n本文\r\n";
  const Loaded loaded = LoadBytes(dir, std::string(text::Utf8ByteOrderMark) + log);
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.store.LogEncoding, Encoding::Utf8);
  // The header right after the mark opens the first document.
  EXPECT_EQ(loaded.store.DocCount, 1);
  EXPECT_EQ(loaded.store.DocStart[0], 1);
  EXPECT_EQ(loaded.store.LogLines(1), header);
  EXPECT_EQ(loaded.store.LogLines.Chars(1), text::CharCount(header, Encoding::Utf8));

  // Neither output holds it.
  testing::FakeDialogs dialogs;
  ui::ExportReverseText(loaded.store, dialogs);
  EXPECT_EQ(ReadFile(dir.File("forum.log.R")), log);
  ui::ExportHtml(loaded.store, exporting::HtmlOrder::Ascending, "50", dialogs);
  EXPECT_EQ(ReadFile(dir.File("forum.log.htm")).find(text::Utf8ByteOrderMark), std::string::npos);

  // A mark before a preamble line is no part of it either.
  const Loaded preamble = LoadBytes(dir, std::string(text::Utf8ByteOrderMark) + "前書き\r\n" + log);
  EXPECT_EQ(preamble.store.LogLines(1), "前書き");
  EXPECT_EQ(preamble.store.DocCharCount[0], 3);
}

TEST(LogEncodingTest, AUtf16LogIsRefusedWithItsReasonAndTheLoadedLogStays) {
  testing::TempDir dir("tesvon 文字コード");
  testing::FakeDialogs dialogs;
  LogStore store;
  const std::string earlier = dir.File("earlier.log");
  WriteFile(earlier, Saved(ForumLines(), Encoding::ShiftJis));
  ASSERT_TRUE(ui::LoadLogFile(store, earlier, dialogs));
  const struct {
    const char* name;
    std::string bytes;
  } rows[] = {
      {"little-endian", std::string("\xFF\xFE"
                                    "0\0"
                                    "0\0"
                                    "1\0",
                                    8)},
      {"big-endian", std::string("\xFE\xFF"
                                 "\0"
                                 "0\0"
                                 "0\0"
                                 "1",
                                 8)},
      {"the mark alone", "\xFF\xFE"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = dir.File("utf16.log");
    WriteFile(path, row.bytes);
    dialogs.Clear();
    EXPECT_FALSE(ui::LoadLogFile(store, path, dialogs));
    EXPECT_EQ(dialogs.OnlyMessage(), ui::UnreadableText(path, platform::Utf16File));
    EXPECT_NE(dialogs.OnlyMessage().find("UTF-16"), std::string::npos);
    EXPECT_EQ(store.SourcePath, earlier);
    EXPECT_EQ(store.DocCount, 3);
  }
  // Half a mark is no mark: one byte 0xFF is a log of one line.
  WriteFile(dir.File("ff.log"), "\xFF");
  EXPECT_TRUE(ui::LoadLogFile(store, dir.File("ff.log"), dialogs));
  EXPECT_EQ(store.LineTotal, 1);
}

// The page and the reverse text of one log saved in three encodings.
class PageInEachEncodingTest : public testing::ExportTest {
 protected:
  struct Outputs {
    std::string page;
    std::string reverse;
  };
  Outputs Export(Encoding encoding, exporting::HtmlOrder order, const char* width) {
    Load(Saved(ForumLines(), encoding));
    EXPECT_EQ(store.LogEncoding, encoding);
    ui::ExportHtml(store, order, width, dialogs);
    ui::ExportReverseText(store, dialogs);
    return {ReadFile(path + ".htm"), ReadFile(path + ".R")};
  }
};

TEST_F(PageInEachEncodingTest, TheSamePageWithItsHeadAndWordsInTheLogsEncoding) {
  for (const auto order : {exporting::HtmlOrder::Ascending, exporting::HtmlOrder::Descending}) {
    // Width 7 cuts the long lines on characters, not bytes.
    const Outputs sjis = Export(Encoding::ShiftJis, order, "7");
    const Outputs utf8 = Export(Encoding::Utf8, order, "7");
    const Outputs euc = Export(Encoding::EucJp, order, "7");
    const std::vector<std::string> sjisLines = SplitLines(sjis.page);
    std::vector<std::string> utf8Lines = SplitLines(utf8.page);
    std::vector<std::string> eucLines = SplitLines(euc.page);
    ASSERT_GT(utf8Lines.size(), 10u);

    // A Shift_JIS page says nothing of its encoding; the others say theirs
    // in one line right after <HEAD>.
    EXPECT_EQ(sjisLines[3], "<TITLE>" + exporting::HtmlText(Sjis(path)) + "</TITLE>");
    EXPECT_EQ(utf8Lines[3],
              "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">");
    EXPECT_EQ(eucLines[3],
              "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=EUC-JP\">");
    EXPECT_EQ(utf8Lines[4], "<TITLE>" + exporting::HtmlText(path) + "</TITLE>");
    EXPECT_EQ(eucLines[4],
              "<TITLE>" + exporting::HtmlText(platform::Utf8ToEucJp(path)) + "</TITLE>");
    EXPECT_EQ(utf8Lines[9], "<CAPTION>　タイトル一覧  </CAPTION>");
    EXPECT_EQ(eucLines[9],
              "<CAPTION>\xA1\xA1\xA5\xBF\xA5\xA4\xA5\xC8\xA5\xEB\xB0\xEC\xCD\xF7  </CAPTION>");
    EXPECT_NE(utf8.page.find("\">戻る</A>\r\n"), std::string::npos);
    EXPECT_NE(euc.page.find("\">\xCC\xE1\xA4\xEB</A>\r\n"), std::string::npos);

    // Line for line the same page: every column, count and cut the same,
    // written in each encoding.
    utf8Lines.erase(utf8Lines.begin() + 3);
    eucLines.erase(eucLines.begin() + 3);
    ASSERT_EQ(utf8Lines.size(), sjisLines.size());
    ASSERT_EQ(eucLines.size(), sjisLines.size());
    for (std::size_t i = 0; i < sjisLines.size(); ++i) {
      if (i == 3) continue;  // the title, which names each page's own log
      EXPECT_EQ(Sjis(utf8Lines[i]), sjisLines[i]) << "line " << i;
      EXPECT_EQ(platform::Utf8ToEucJp(utf8Lines[i]), eucLines[i]) << "line " << i;
    }
    // The reverse texts hold the logs' own bytes.
    EXPECT_EQ(Sjis(utf8.reverse), sjis.reverse);
    EXPECT_EQ(platform::Utf8ToEucJp(utf8.reverse), euc.reverse);
  }
}

TEST(PageTitleTest, ThePathIsWrittenInThePagesEncoding) {
  // NEC's circled digit is in code page 932 only, the emoji in UTF-8 only;
  // a byte that is no UTF-8 (a Linux file name may hold one) is "?".
  const std::string path = "/logs/①😀 変換 a&b\xFF.log";
  const struct {
    Encoding encoding;
    std::string title;
  } rows[] = {
      {Encoding::ShiftJis, "/logs/\x87\x40? \x95\xCF\x8A\xB7 a&amp;b?.log"},
      {Encoding::Utf8, "/logs/①😀 変換 a&amp;b?.log"},
      {Encoding::EucJp, "/logs/?? \xCA\xD1\xB4\xB9 a&amp;b?.log"},
  };
  testing::TempDir dir("tesvon 題名");
  for (const auto& row : rows) {
    LogStore store;
    store.SourcePath = path;
    store.LogEncoding = row.encoding;
    platform::LineFileWriter page;
    ASSERT_TRUE(page.Create(dir.File("head.htm")));
    exporting::WriteHtmlHead(store, page);
    ASSERT_TRUE(page.Close());
    const std::string head = ReadFile(dir.File("head.htm"));
    EXPECT_NE(head.find("\r\n<TITLE>" + row.title + "</TITLE>\r\n"), std::string::npos) << head;
  }
}

}  // namespace
}  // namespace tesvon::log
