// The collection's index: log text decoded into UTF-8, links that survive a
// move, text that never becomes markup, and what it says of a loaded log.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/collection_index.h"
#include "log/log_loader.h"
#include "platform/code_page.h"
#include "platform/utf8_paths.h"
#include "tests/core/log_fixtures.h"
#include "tests/test_files.h"
#include "text/text.h"

namespace tesvon::testing {
namespace {

namespace fs = std::filesystem;
using text::Encoding;

const std::string kReplacement = "\xEF\xBF\xBD";

TEST(Utf8FromEncoding, EachCharacterDecodedAndEachBadByteReplaced) {
  struct Case {
    const char* what;
    std::string bytes;
    Encoding encoding;
    std::string utf8;
  };
  const std::vector<Case> cases = {
      {"Shift_JIS kanji, kana and ASCII", "\x89\xEF\x8B\x63\x8E\xBA ab", Encoding::ShiftJis,
       "会議室 ab"},
      {"Shift_JIS half-width katakana", "\xC3\xDD\xC4", Encoding::ShiftJis, "ﾃﾝﾄ"},
      {"code page 932's own rows (NEC)", "\x87\x40", Encoding::ShiftJis, "①"},
      {"a lead byte at the end", "a\x82", Encoding::ShiftJis, "a" + kReplacement},
      {"a lead byte before a byte that cannot follow it keeps that byte", "\x82 ",
       Encoding::ShiftJis, kReplacement + " "},
      {"EUC-JP kanji and kana", "\xB2\xF1\xB5\xC4\xBC\xBC \xA4\xA2", Encoding::EucJp, "会議室 あ"},
      {"EUC-JP half-width katakana", "\x8E\xC3\x8E\xDD", Encoding::EucJp, "ﾃﾝ"},
      {"EUC-JP's first and last rows", "\xA1\xA1\xF4\xA6", Encoding::EucJp, "　熙"},
      {"EUC-JP row 62, and cell 64 of an odd row", "\xDE\xA1\xDE\xA2\xB1\xE0", Encoding::EucJp,
       "沺泛園"},
      {"EUC-JP's supplementary set has no place", "\x8F\xB0\xA1x", Encoding::EucJp,
       kReplacement + "x"},
      {"a stray EUC-JP byte", "\xA4x", Encoding::EucJp, kReplacement + "x"},
      {"UTF-8 kept", "会議室", Encoding::Utf8, "会議室"},
      {"UTF-8 with a broken sequence",
       "a\xE4\xBC"
       "b\xFF",
       Encoding::Utf8, "a" + kReplacement + "b" + kReplacement},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::Utf8FromEncoding(c.bytes, c.encoding), c.utf8);
  }
}

TEST(LinkFrom, RelativeSlashSeparatedAndPercentEncodedPartByPart) {
  const fs::path root = fs::temp_directory_path() / "collection";
  struct Case {
    fs::path from;
    fs::path target;
    std::string url;
  };
  std::vector<Case> cases = {
      {root, root / "pages" / "a.log.htm", "pages/a.log.htm"},
      {root / "pages", root / "pages" / "a.log.R", "a.log.R"},
      // The index outside the outputs' folder, and beside it.
      {root / "index", root / "pages" / "1999" / "a.log.htm", "../pages/1999/a.log.htm"},
      {root / "a" / "b", root / "c.htm", "../../c.htm"},
      {root, root / "x" / ".." / "y.htm", "y.htm"},
      {root, root / "a b#1%?.log.htm", "a%20b%231%25%3F.log.htm"},
      {root, root / "<x&y>'\".htm", "%3Cx%26y%3E%27%22.htm"},
      // Built from UTF-8 on every system: a narrow string is the code page's
      // on Windows.
      {root, root / platform::PathFromUtf8("会議室") / platform::PathFromUtf8("ログ.htm"),
       "%E4%BC%9A%E8%AD%B0%E5%AE%A4/%E3%83%AD%E3%82%B0.htm"},
      // Nothing a browser would take for a scheme, a query or a fragment.
      {root, root / "x;y=z.htm", "x%3By%3Dz.htm"},
      {root, root / "-._~.htm", "-._~.htm"},
      // Every other byte is encoded, those a URL would allow as they are too.
      {root, root / "a+b.log.R", "a%2Bb.log.R"},
      {root, root / "!$&'()*,@.htm", "%21%24%26%27%28%29%2A%2C%40.htm"},
  };
#ifndef _WIN32
  // A colon is no drive here (on Windows no file name holds one).
  cases.push_back({root, root / "c:x.htm", "c%3Ax.htm"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.string());
    EXPECT_EQ(exporting::LinkFrom(c.from, c.target), c.url);
  }
}

#ifdef _WIN32
// Windows paths: backslashes become "/", and where no relative way leads
// (another drive, another server's share) the file: URL keeps the drive or
// names the server as its host.
TEST(LinkFrom, WindowsPathsAcrossFoldersDrivesAndShares) {
  struct Case {
    fs::path from;
    fs::path target;
    std::string url;
  };
  const std::vector<Case> cases = {
      {L"C:\\logs\\top", L"C:\\logs\\pages\\1999\\a b#1.log.htm",
       "../pages/1999/a%20b%231.log.htm"},
      {L"C:\\index", L"D:\\pages\\\u4f1a\u8b70\u5ba4\\a.log.R",
       "file:///D:/pages/%E4%BC%9A%E8%AD%B0%E5%AE%A4/a.log.R"},
      {L"C:\\index", L"\\\\server\\share\\pages\\a.log.htm", "file://server/share/pages/a.log.htm"},
      {L"\\\\server\\share\\index", L"\\\\server\\share\\pages\\a.log.htm", "../pages/a.log.htm"},
      {L"\\\\server\\share\\index", L"\\\\server\\other\\a.log.htm",
       "file://server/other/a.log.htm"},
      {L"\\\\server\\share\\index", L"\\\\other\\share\\a.log.htm", "file://other/share/a.log.htm"},
      {L"\\\\server\\share\\index", L"C:\\pages\\a.log.htm", "file:///C:/pages/a.log.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(exporting::LinkFrom(c.from, c.target), c.url);
  }
}
#endif

TEST(CollectionIndexPage, APageOfTodayWhereNothingFromANameOrALogBecomesMarkup) {
  exporting::IndexEntry entry;
  entry.folder = "logs & <b>";
  entry.name = "1999/<script>alert('x')</script>.log";
  entry.pageLink = "1999/a.log.htm";
  entry.documents = 5;
  entry.lines = 27;
  entry.encoding = "EUC-JP";
  entry.firstDate = "03/02";
  entry.lastDate = "03/06";
  entry.firstTitle = "Re: \"<i>\" & 'x'";
  exporting::IndexEntry second = entry;
  second.pageLink.clear();
  second.textLink = "b.log.R";

  const std::string page = exporting::CollectionIndexPage({entry, second}, "count & <line>");

  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"ja\">\n")) << page;
  for (const char* part :
       {"<meta charset=\"utf-8\">", "<meta name=\"viewport\" content=\"width=device-width",
        "<style>", "<td class=\"folder\">logs &amp; &lt;b&gt;</td>",
        "<td class=\"name\">1999/&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;.log</td>",
        "<td class=\"title\">Re: &quot;&lt;i&gt;&quot; &amp; &#39;x&#39;</td>",
        "<td><a href=\"1999/a.log.htm\">ページ</a></td><td></td>",
        "<td></td><td><a href=\"b.log.R\">テキスト</a></td>", "<td>EUC-JP</td>",
        "<td class=\"number\">03/02</td><td class=\"number\">03/06</td>",
        "<p>count &amp; &lt;line&gt;</p>"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  // Nothing is loaded from elsewhere and nothing runs.
  for (const char* absent : {"<script", "<i>", "<b>", "src=", "http:", "https:", "@import"})
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
  std::size_t rows = 0;
  for (std::size_t at = page.find("<tr>"); at != std::string::npos; at = page.find("<tr>", at + 1))
    ++rows;
  EXPECT_EQ(rows, 1u + 2u);  // the heading and the two logs
}

// HTML forbids in text the controls but for the blanks (a NUL among them) and
// the noncharacters; a page that holds one is broken, however the log or the
// file system came by it. Each shows as U+FFFD, as a byte of no character
// does; the characters at the edges of each forbidden range stay.
TEST(CollectionIndexPage, CharactersHtmlForbidsShowAsReplacementWhateverTheLogsEncoding) {
  const auto encoded = [](const std::string& utf8, Encoding encoding) {
    return platform::Utf8ToEncoding(utf8, encoding);
  };
  struct Case {
    const char* what;
    Encoding encoding;
    std::string title;  // bytes of the log's encoding between "題" and "名"
    std::string shown;  // what the page shows between them
  };
  const std::string r = kReplacement;
  const std::vector<Case> cases = {
      {"UTF-8 C0 controls, DEL and C1 controls", Encoding::Utf8,
       std::string("\x00\x01\x0B\x1B\x1F\x7F", 6) + "\xC2\x80\xC2\x85\xC2\x9F",
       r + r + r + r + r + r + r + r + r},
      {"UTF-8 noncharacters of every kind", Encoding::Utf8,
       "\xEF\xB7\x90\xEF\xB7\xAF\xEF\xBF\xBE\xEF\xBF\xBF\xF0\x9F\xBF\xBE\xF3\xBF\xBF\xBF"
       "\xF4\x8F\xBF\xBF",
       r + r + r + r + r + r + r},
      {"UTF-8 blanks and the characters beside the forbidden ones", Encoding::Utf8,
       "\t\x0C \xC2\xA0\xEF\xB7\x8F\xEF\xB7\xB0\xEF\xBF\xBD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBD~",
       "\t\x0C \xC2\xA0\xEF\xB7\x8F\xEF\xB7\xB0\xEF\xBF\xBD\xF0\x9F\x98\x80\xF4\x8F\xBF\xBD~"},
      {"Shift_JIS controls, and a byte that code page 932 may take for U+0080", Encoding::ShiftJis,
       std::string("\x00\x01\x1F\x7F\x80\t", 6) + "\x81\x9B", r + r + r + r + r + "\t○"},
      {"EUC-JP controls", Encoding::EucJp, std::string("\x00\x01\x1B\x7F\t", 5) + "\xA1\xFB",
       r + r + r + r + "\t○"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("forum.log");
    WriteFile(path, encoded("前書き\r\n", c.encoding) +
                        encoded(Header("001", "KAZ00421", "03/02", "  1204", "題"), c.encoding) +
                        c.title + encoded("名\r\n", c.encoding) +
                        encoded(KeyLine() + "\r\n", c.encoding));
    log::LogStore store;
    ASSERT_TRUE(log::LoadLogFile(store, path));
    ASSERT_EQ(store.LogEncoding, c.encoding);
    exporting::IndexEntry entry;
    exporting::DescribeLog(store, entry);
    const std::string page = exporting::CollectionIndexPage({entry}, "");
    const std::string cell = "<td class=\"title\">題" + c.shown + "名</td>";
    EXPECT_NE(page.find(cell), std::string::npos) << page;
  }

  // A file name holds what the file system lets it: shown names escape the
  // controls but keep the noncharacters, and a name from elsewhere may be no
  // UTF-8 at all.
  exporting::IndexEntry named;
  named.folder = "logs\xEF\xBF\xBE";
  named.name = std::string("a\x00\x01\xC2\x9F\xEF\xB7\x90\xFF.log", 13);
  const std::string page = exporting::CollectionIndexPage({named}, "\x7F\xEF\xBF\xBF");
  for (const std::string& part :
       {"<td class=\"folder\">logs" + r + "</td>",
        "<td class=\"name\">a" + r + r + r + r + r + ".log</td>", "<p>" + r + r + "</p>"})
    EXPECT_NE(page.find(part), std::string::npos) << part << "\n" << page;
}

TEST(DescribeLog, CountsEncodingDatesAndTitleOfTheLog) {
  TempDir dir;
  const std::string path = dir.File("forum.log");
  WriteFile(path,
            Log({"前書き", Header("001", "KAZ00421", "03/02", "  1204", "はじめまして"), KeyLine(),
                 "本文", Header("002", "HRT10077", "03/05", "  2310", "Re: 二"), KeyLine(),
                 Header("003", "MNO55120", "12/31", "    12", "最後"), KeyLine()}));
  log::LogStore store;
  ASSERT_TRUE(log::LoadLogFile(store, path));
  exporting::IndexEntry entry;
  exporting::DescribeLog(store, entry);
  EXPECT_EQ(entry.documents, 3);
  EXPECT_EQ(entry.lines, 8);
  EXPECT_EQ(entry.encoding, "Shift_JIS");
  EXPECT_EQ(entry.firstDate, "03/02");
  EXPECT_EQ(entry.lastDate, "12/31");
  EXPECT_EQ(entry.firstTitle, "はじめまして");
}

}  // namespace
}  // namespace tesvon::testing
