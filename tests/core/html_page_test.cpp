#include "export/html_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>

#include "export/anchors.h"
#include "export/band_color.h"
#include "export/index_rows.h"
#include "export/reverse_text.h"
#include "export/sections.h"
#include "tests/core/export_fixture.h"
#include "tests/memory_limit.h"

namespace tesvon::exporting {
namespace {

using testing::FsPath;
using testing::Header;
using testing::KeyLine;
using testing::Log;
using testing::ReadFile;
using testing::Sjis;
using testing::WriteFile;
using ui::MessageIcon;

using Lines = std::vector<std::string>;

class SectionTest : public testing::ExportTest {
 protected:
  // The section of document 1 of a log whose body is `body`.
  Lines Section(const Lines& body, std::int64_t width) {
    std::string log = Log({Header("042", "ABC00001", "01/01", "     1", "題名"), KeyLine()});
    for (const auto& line : body) log += line + "\r\n";
    Load(log);
    platform::LineFileWriter page;
    const std::string out = dir.File("section.htm");
    EXPECT_TRUE(page.Create(out));
    WriteDocSection(store, 1, width, page);
    EXPECT_TRUE(page.Close());
    const std::string written = ReadFile(out);
    // A large page places its second half by the size the first half will
    // have: that size must be the size written, to the byte.
    EXPECT_EQ(DocSectionBytes(store, 1, width), written.size()) << "width " << width;
    return SplitLines(written);
  }

  // The body part of Section(): without rule, heading and back link.
  Lines Body(const std::string& line, std::int64_t width) {
    Lines all = Section({line}, width);
    return Lines(all.begin() + 2, all.end() - 1);
  }
};

TEST_F(SectionTest, FrameAroundTheBody) {
  const Lines lines = Section({}, 50);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "<HR>");
  EXPECT_EQ(lines[1], "<H4><A NAME = \"042\">" +
                          Sjis(Header("042", "ABC00001", "01/01", "     1", "題名")) + "</A><BR>" +
                          Sjis(KeyLine()) + "</H4>");
  EXPECT_EQ(lines[2], "<A HREF = \"#00042\">" + Sjis("戻る") + "</A>");
}

TEST_F(SectionTest, CutsLongLinesIntoPiecesOfTheWidth) {
  const std::string a50(50, 'a'), b50(50, 'b');
  std::string wide50, wide51;
  for (int i = 0; i < 50; ++i) wide50 += Sjis("山");
  wide51 = wide50 + Sjis("海");
  struct Case {
    const char* what;
    std::string line;
    std::int64_t width;
    Lines pieces;
  } cases[] = {
      {"50 characters", a50, 50, {a50 + "<BR>"}},
      {"51 characters", a50 + "x", 50, {a50 + "<BR>", "x<BR>"}},
      {"100 characters", a50 + b50, 50, {a50 + "<BR>", b50 + "<BR>"}},
      {"101 characters", a50 + b50 + "c", 50, {a50 + "<BR>", b50 + "<BR>", "c<BR>"}},
      {"120 characters",
       a50 + b50 + std::string(20, 'c'),
       50,
       {a50 + "<BR>", b50 + "<BR>", std::string(20, 'c') + "<BR>"}},
      {"50 full-width characters in 100 bytes", wide50, 50, {wide50 + "<BR>"}},
      {"51 full-width characters", wide51, 50, {wide50 + "<BR>", Sjis("海") + "<BR>"}},
      {"a trail byte like a backslash stays with its lead",
       std::string(49, 'a') + "\x95\x5C" + "z",
       50,
       {std::string(49, 'a') + "\x95\x5C<BR>", "z<BR>"}},
      {"empty line", "", 50, {"<BR>"}},
      {"width 1, one character", "x", 1, {"x<BR>"}},
      {"width 1, ascii", "ab", 1, {"a<BR>", "b<BR>"}},
      {"width 1, japanese", Sjis("日本"), 1, {Sjis("日") + "<BR>", Sjis("本") + "<BR>"}},
      {"width 1, empty line", "", 1, {"<BR>"}},
      {"markup is shown as text", "<b>&amp;</b>", 50, {"&lt;b&gt;&amp;amp;&lt;/b&gt;<BR>"}},
      // The cut counts the log's characters, then each piece is escaped.
      {"a cut next to a \"<\"",
       "<script>alert(1)</script>",
       4,
       {"&lt;scr<BR>", "ipt&gt;<BR>", "aler<BR>", "t(1)<BR>", "&lt;/sc<BR>", "ript<BR>",
        "&gt;<BR>"}},
      {"a cut after a \"&\"", "a&b&c", 2, {"a&amp;<BR>", "b&amp;<BR>", "c<BR>"}},
      {"japanese next to markup",
       Sjis("日本<語>"),
       2,
       {Sjis("日本") + "<BR>", "&lt;" + Sjis("語") + "<BR>", "&gt;<BR>"}},
      {"a trail byte 0x3C does not exist: \"<\" after a lead byte stands alone",
       "\x83<",
       50,
       {"\x83&lt;<BR>"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.line, c.width), c.pieces) << c.what;
}

TEST_F(SectionTest, MarkupInTheLogIsShownAsText) {
  // A heading and body lines that would break the page if written as markup:
  // an open comment would hide every later document, a script would run.
  std::string log =
      Log({Header("042", "ABC00001", "01/01", "     1", "<i>題&名</i>"), KeyLine(" <!-- x")});
  log +=
      "a<b\r\n<b>bold\r\n<!-- hidden\r\n<script>alert(1)</script>\r\n"
      "x & y > z\r\n";
  Load(log);
  platform::LineFileWriter page;
  const std::string out = dir.File("section.htm");
  ASSERT_TRUE(page.Create(out));
  WriteDocSection(store, 1, 10, page);
  ASSERT_TRUE(page.Close());
  EXPECT_EQ(ReadFile(out),
            "<HR>\r\n"
            "<H4><A NAME = \"042\">042   ABC00001  01/01      1 &lt;i&gt;\x91\xE8&amp;"
            "\x96\xBC&lt;/i&gt;</A><BR>\x8C\x9F\x8D\xF5\x83\x4C\x81\x5B\x81\x46 "
            "&lt;!-- x</H4>\r\n"
            "a&lt;b<BR>\r\n"
            "&lt;b&gt;bold<BR>\r\n"
            "&lt;!-- hidde<BR>\r\n"
            "n<BR>\r\n"
            "&lt;script&gt;al<BR>\r\n"
            "ert(1)&lt;/sc<BR>\r\n"
            "ript&gt;<BR>\r\n"
            "x &amp; y &gt; z<BR>\r\n"
            "<A HREF = \"#00042\">\x96\xDF\x82\xE9</A>\r\n");
}

TEST_F(SectionTest, LinesAfterTheKeyLineAreBodyWhateverTheyLookLike) {
  const std::string lookalike =
      Sjis(Header("043", "ABC00001", "01/01", "     1", "not a document"));
  const Lines lines = Section({lookalike, Sjis("検索キー: ascii"), "last"}, 20);
  ASSERT_EQ(lines.size(), 8u);
  // The look-alike header is followed by no key line, so it opened nothing
  // and is cut like any long body line.
  EXPECT_EQ(lines[2], lookalike.substr(0, 20) + "<BR>");
  EXPECT_EQ(lines[3], lookalike.substr(20, 20) + "<BR>");
  EXPECT_EQ(lines[4], lookalike.substr(40) + "<BR>");
  EXPECT_EQ(lines[5], Sjis("検索キー: ascii") + "<BR>");
  EXPECT_EQ(lines[6], "last<BR>");
}

// What each document's section is named, given the documents' numbers
// (their first three characters) in file order. An entry's name is "00"
// before its section's.
TEST(NumberAnchorsTest, RepeatedNumbersAreNumberedInFileOrderPastNamesTaken) {
  struct Case {
    const char* what;
    std::vector<std::string> numbers;
    std::vector<std::string> names;
  };
  // A log numbered on from 1 to 1009: "1000" to "1009" start with "100",
  // as document 100 does.
  Case thousand{"documents 1000 to 1009 after document 100", {}, {}};
  for (int k = 1; k <= 1009; ++k) {
    const std::string number = (k < 10 ? "  " : k < 100 ? " " : "") + std::to_string(k);
    thousand.numbers.push_back(number.substr(0, 3));
    thousand.names.push_back(k < 1000 ? number.substr(0, 3) : "100-" + std::to_string(k - 998));
  }
  const std::vector<Case> cases = {
      {"no number twice", {"001", "002", "  3", "999"}, {"001", "002", "  3", "999"}},
      {"one number three times", {"555", "555", "555"}, {"555", "555-2", "555-3"}},
      {"two numbers in turn",
       {"555", "001", "555", "001", "555"},
       {"555", "001", "555-2", "001-2", "555-3"}},
      {"blanks in the number", {"  7", " 7 ", "  7"}, {"  7", " 7 ", "  7-2"}},
      // The entry of "1-2" is named "001-2": the second "001" passes over 2,
      // though "1-2" comes after it in the file.
      {"a name another document's entry holds", {"001", "001", "1-2"}, {"001", "001-3", "1-2"}},
      {"each number passed over once",
       {"001", "1-2", "001", "1-3", "001"},
       {"001", "1-2", "001-4", "1-3", "001-5"}},
      // The entry of "--2" is named "00--2", "00-" numbered 2: only what
      // follows the last "-" can be a number.
      {"a number that ends in a dash", {"00-", "00-", "--2"}, {"00-", "00--3", "--2"}},
      thousand,
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string_view> numbers(c.numbers.begin(), c.numbers.end());
    const PageAnchors anchors = NumberAnchors(std::span<const std::string_view>(numbers));
    ASSERT_EQ(anchors.Documents(), static_cast<std::int64_t>(c.numbers.size()));
    std::vector<std::string> names;
    std::set<std::string> distinct;
    for (std::int64_t k = 1; k <= anchors.Documents(); ++k) {
      names.push_back(c.numbers[k - 1] + anchors.Suffix(k));
      distinct.insert(names.back());
      distinct.insert("00" + names.back());
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(distinct.size(), 2 * c.numbers.size());
  }
}

class HtmlPageTest : public testing::ExportTest {
 protected:
  std::string Page() { return ReadFile(path + ".htm"); }
};

Lines Head(const std::string& title) {
  return {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">",
          "<HTML>",
          "<HEAD>",
          "<TITLE>" + title + "</TITLE>",
          "</HEAD>",
          "<BODY "
          "BGCOLOR=\"#FFFFFF\"TEXT=\"#000000\"LINK=\"#0000FF\"VLINK=\"#0000FF\"ALINK=\"#808000\">",
          "<HR>",
          "<TABLE BORDER=1>",
          Sjis("<CAPTION>　タイトル一覧  </CAPTION>")};
}

TEST_F(HtmlPageTest, LogWithoutDocumentsGivesTheTwelveLinePage) {
  Load(Log({"ただの", "テキスト"}));
  EXPECT_EQ(ui::ExportHtml(store, HtmlOrder::Ascending, "50", dialogs), ExportOutcome::Written);
  // The temporary folder's "&" shows as text in the title.
  std::string title = Sjis(path);
  title.replace(title.find('&'), 1, "&amp;");
  Lines expected = Head(title);
  expected.insert(expected.end(), {"</TABLE>", "</BODY>", "</HTML>"});
  EXPECT_EQ(SplitLines(Page()), expected);
  EXPECT_EQ(Page().substr(Page().size() - 9), "</HTML>\r\n");
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, path + ".htmを作成しました");
  EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::None);
  EXPECT_EQ(dialogs.messages[0].title, "Tesvon");
}

TEST_F(HtmlPageTest, WholePageInBothOrders) {
  const std::string h1 = Header("001", "AAA00001", "05/20", "    10", "最初");
  const std::string h2 = Header("002", "BBB00002", "05/21", "    20", "次の話");
  Load(Log({"pre", h1, KeyLine(), "one", h2, KeyLine(), "two", "three"}), "log & 日本.txt");
  // Band values 10 and 20: width 1, so 10 takes band 1 and 20 band 10. Both
  // key lines are short, so neither entry shows counts.
  const Lines entry1 = {
      "<TR><TH BGCOLOR=\"#88DDFF\"><A HREF = \"#001\">001</A><A NAME =\"00001\"></A>",
      "</TH>",
      "<TH>AAA00001</TH>",
      "<TH ALIGN=LEFT>05/20</TH>",
      "<TH BGCOLOR=\"#00EEFF\">    10</TH>",
      "<TH ALIGN=LEFT>\x8D\xC5\x8F\x89</TH></TR>",
      "<TR><TH></TH><TH>\x93\x6F\x8E\x52 \x93\xFC\x96\xE5</TH></TR>"};
  const Lines entry2 = {
      "<TR><TH BGCOLOR=\"#88DDFF\"><A HREF = \"#002\">002</A><A NAME =\"00002\"></A>",
      "</TH>",
      "<TH>BBB00002</TH>",
      "<TH ALIGN=LEFT>05/21</TH>",
      "<TH BGCOLOR=\"#0077DD\">    20</TH>",
      "<TH ALIGN=LEFT>\x8E\x9F\x82\xCC\x98\x62</TH></TR>",
      "<TR><TH></TH><TH>\x93\x6F\x8E\x52 \x93\xFC\x96\xE5</TH></TR>"};
  const Lines section1 = {
      "<HR>", "<H4><A NAME = \"001\">" + Sjis(h1) + "</A><BR>" + Sjis(KeyLine()) + "</H4>",
      "one<BR>", "<A HREF = \"#00001\">" + Sjis("戻る") + "</A>"};
  const Lines section2 = {
      "<HR>",    "<H4><A NAME = \"002\">" + Sjis(h2) + "</A><BR>" + Sjis(KeyLine()) + "</H4>",
      "two<BR>", "thr<BR>",
      "ee<BR>",  "<A HREF = \"#00002\">" + Sjis("戻る") + "</A>"};
  const auto build = [](const std::vector<Lines>& parts) {
    Lines all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // The folder's and the file's "&" are escaped in the title.
  std::string title;
  for (const char c : Sjis(path)) title += c == '&' ? std::string("&amp;") : std::string(1, c);
  const Lines head = Head(title);
  const Lines tableEnd = {"</TABLE>"};
  const Lines pageEnd = {"</BODY>", "</HTML>"};

  ASSERT_EQ(ui::ExportHtml(store, HtmlOrder::Ascending, "3", dialogs), ExportOutcome::Written);
  EXPECT_EQ(SplitLines(Page()),
            build({head, entry1, entry2, tableEnd, section1, section2, pageEnd}));

  ASSERT_EQ(ui::ExportHtml(store, HtmlOrder::Descending, " 3 ", dialogs), ExportOutcome::Written);
  EXPECT_EQ(SplitLines(Page()),
            build({head, entry2, entry1, tableEnd, section2, section1, pageEnd}));
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0].text, path + ".htmを作成しました");
  EXPECT_EQ(dialogs.messages[1].text, path + ".htmを作成しました");
}

// The values of every attribute that starts with `open` on the page.
Lines ValuesAfter(std::string_view page, std::string_view open) {
  Lines values;
  for (std::size_t at = page.find(open); at != std::string_view::npos;
       at = page.find(open, at + 1)) {
    const std::size_t start = at + open.size();
    values.emplace_back(page.substr(start, page.find('"', start) - start));
  }
  return values;
}

// A log whose documents' numbers repeat: numbered on past 999 ("1000" to
// "1002" start with "100", as document 100 does), and two numbers that
// come back in turn, one with blanks. Each document has a title of its own.
struct RepeatedDoc {
  std::string number;  // columns 1 to 4 or more, as the header starts
  std::string name;    // its section's name
};
const std::vector<RepeatedDoc> RepeatedDocs = {
    {"555", "555"},   {"100", "100"},    {"555", "555-2"},  {"  7", "  7"},    {"555", "555-3"},
    {"  7", "  7-2"}, {"1000", "100-2"}, {"1001", "100-3"}, {"1002", "100-4"},
};

std::string RepeatedHeader(std::size_t d) {
  const std::string& number = RepeatedDocs[d].number;
  std::string header =
      Header(number.substr(0, 3), "ABC00001", "05/20", "     1", "話題" + std::to_string(d + 1));
  // A number of four digits takes the first of the blanks before the id.
  if (number.size() > 3) header[3] = number[3];
  return header;
}

std::string RepeatedLog() {
  std::string bytes = Log({"前書き"});
  for (std::size_t d = 0; d < RepeatedDocs.size(); ++d)
    bytes += Log({RepeatedHeader(d), KeyLine(), "本文" + std::to_string(d + 1)});
  return bytes;
}

TEST_F(HtmlPageTest, EveryLinkLeadsToItsOwnDocumentWhenNumbersRepeat) {
  Load(RepeatedLog());
  ASSERT_EQ(store.DocCount, static_cast<std::int64_t>(RepeatedDocs.size()));
  for (const HtmlOrder order : {HtmlOrder::Ascending, HtmlOrder::Descending}) {
    SCOPED_TRACE(order == HtmlOrder::Ascending ? "ascending" : "descending");
    ASSERT_EQ(ui::ExportHtml(store, order, "50", dialogs), ExportOutcome::Written);
    const std::string page = Page();
    const std::size_t tableEnd = page.find("</TABLE>\r\n");
    ASSERT_NE(tableEnd, std::string::npos);
    const std::string_view index = std::string_view(page).substr(0, tableEnd);
    const std::string_view sections = std::string_view(page).substr(tableEnd);

    // No two names on the page are equal, and every link finds one.
    Lines names = ValuesAfter(page, "<A NAME =\"");
    const Lines sectionNames = ValuesAfter(page, "<A NAME = \"");
    names.insert(names.end(), sectionNames.begin(), sectionNames.end());
    EXPECT_EQ(names.size(), 2 * RepeatedDocs.size());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    const Lines links = ValuesAfter(page, "<A HREF = \"#");
    EXPECT_EQ(links.size(), 2 * RepeatedDocs.size());
    for (const std::string& link : links)
      EXPECT_EQ(std::count(names.begin(), names.end(), link), 1) << link;

    // Each entry leads to its own document's section, whose back link leads
    // to the entry; the entry still shows the number as it is.
    for (std::size_t d = 0; d < RepeatedDocs.size(); ++d) {
      const std::string& name = RepeatedDocs[d].name;
      const std::string number = RepeatedDocs[d].number.substr(0, 3);
      const std::string title = Sjis("話題" + std::to_string(d + 1)) + "</TH></TR>";
      SCOPED_TRACE(name);
      const std::string entryStart = "<TR><TH BGCOLOR=\"#88DDFF\"><A HREF = \"#" + name + "\">" +
                                     number + "</A><A NAME =\"00" + name + "\"></A>\r\n";
      const std::size_t entry = index.find(entryStart);
      ASSERT_NE(entry, std::string_view::npos);
      // The entry's two rows end where the next entry starts.
      const std::string_view rows =
          index.substr(entry, index.find("<TR><TH BGCOLOR", entry + 1) - entry);
      EXPECT_NE(rows.find(title), std::string_view::npos) << "the entry of another document";
      const std::string section = "<H4><A NAME = \"" + name + "\">" + Sjis(RepeatedHeader(d)) +
                                  "</A><BR>" + Sjis(KeyLine()) + "</H4>\r\n" +
                                  Sjis("本文" + std::to_string(d + 1)) + "<BR>\r\n<A HREF = \"#00" +
                                  name + "\">" + Sjis("戻る") + "</A>\r\n";
      EXPECT_NE(sections.find(section), std::string_view::npos);
    }
  }
}

TEST_F(HtmlPageTest, SectionSizesCountTheSuffixesOfTheirNames) {
  // A large page places its second half by the sizes of the first half's
  // sections: a numbered name must count in them to the byte.
  Load(RepeatedLog());
  const PageAnchors anchors = NumberAnchors(store);
  for (std::int64_t k = 1; k <= store.DocCount; ++k) {
    SCOPED_TRACE(k);
    const std::string out = dir.File("section.htm");
    platform::LineFileWriter page;
    ASSERT_TRUE(page.Create(out));
    WriteDocSection(store, k, 3, anchors, page);
    ASSERT_TRUE(page.Close());
    const std::string written = ReadFile(out);
    EXPECT_EQ(DocSectionBytes(store, k, 3, anchors), written.size());
    // The forms that number the log themselves give the same section.
    EXPECT_EQ(DocSectionBytes(store, k, 3), written.size());
    ASSERT_TRUE(page.Create(out));
    WriteDocSection(store, k, 3, page);
    ASSERT_TRUE(page.Close());
    EXPECT_EQ(ReadFile(out), written);
  }
}

TEST_F(HtmlPageTest, TitleHoldsThePathInCodePage932AsText) {
  // Windows allows no "<" or ">" in a file name.
#if defined(_WIN32)
  const std::string name = "a&b'c";
  const std::string shown = "a&amp;b'c";
#else
  const std::string name = "a&b<i>c";
  const std::string shown = "a&amp;b&lt;i&gt;c";
#endif
  Load(Log({"x"}), name + " 山 \xF0\x9F\x98\x80.txt");
  ASSERT_EQ(ui::ExportHtml(store, HtmlOrder::Ascending, "50", dialogs), ExportOutcome::Written);
  const Lines lines = SplitLines(Page());
  // The title shows the folder, whose name holds "&", and the file's name
  // as text.
  std::string folder = path.substr(0, path.rfind(name));
  for (std::size_t at = folder.find('&'); at != std::string::npos; at = folder.find('&', at + 1))
    folder.insert(at + 1, "amp;");
  EXPECT_EQ(lines[3], "<TITLE>" + Sjis(folder) + shown + " \x8E\x52 ?.txt</TITLE>");
}

TEST_F(HtmlPageTest, NothingLoadedTouchesNoFile) {
  EXPECT_EQ(ui::ExportHtml(store, HtmlOrder::Ascending, "50", dialogs),
            ExportOutcome::NothingLoaded);
  EXPECT_EQ(dialogs.OnlyMessage(), "ファイルが読み込まれていません。");

  // An empty file loads, and counts as nothing loaded.
  Load("", "empty.txt");
  WriteFile(path + ".htm", "earlier page");
  EXPECT_EQ(ui::ExportHtml(store, HtmlOrder::Descending, "50", dialogs),
            ExportOutcome::NothingLoaded);
  EXPECT_EQ(dialogs.OnlyMessage(), "ファイルが読み込まれていません。");
  EXPECT_EQ(Page(), "earlier page");
}

TEST_F(HtmlPageTest, WidthThatIsNoWholeNumberFromOneTo32766IsRefused) {
  Load(Log({Header("001", "AAA00001", "05/20", "    10", "title"), KeyLine(), "body"}));
  WriteFile(path + ".htm", "earlier page");
  for (const char* width : {"", "abc", "0", "-5", "32767", "40000", "1.2.3", "5 0",
                            "\xEF\xBC\x95\xEF\xBC\x90\xE5\x86\x86"}) {
    dialogs.Clear();
    EXPECT_EQ(ui::ExportHtml(store, HtmlOrder::Ascending, width, dialogs),
              ExportOutcome::WidthRefused)
        << width;
    ASSERT_EQ(dialogs.messages.size(), 1u) << width;
    EXPECT_EQ(dialogs.messages[0].text,
              "１行の文字数には 1 から 32766 までの整数を指定してください。");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
    EXPECT_EQ(Page(), "earlier page") << width;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            2);
  for (const char* width : {"32766", "1", " 7 ", "2.5"}) {
    dialogs.Clear();
    EXPECT_EQ(ui::ExportHtml(store, HtmlOrder::Ascending, width, dialogs), ExportOutcome::Written)
        << width;
  }
  // "2.5" rounds to 2: the body line "body" is cut in two.
  EXPECT_NE(Page().find("bo<BR>\r\ndy<BR>\r\n"), std::string::npos);
}

TEST(LineWidthFromTextTest, FullWidthFormsTypedWithTheInputMethodCountAsAscii) {
  struct Case {
    const char* text;
    std::optional<std::int16_t> width;
  };
  const Case cases[] = {
      {"７２", 72},
      {"　３０　", 30},
      {"\t３０\u3000 ", 30},
      {"＋７", 7},
      {"２．５", 2},
      {"3２", 32},
      {"３２７６６", 32766},
      {"１４８９", 1489},
      // Folded, these are still no whole number from 1 to 32766.
      {"－５", std::nullopt},
      {"０", std::nullopt},
      {"３２７６７", std::nullopt},
      {"３　０", std::nullopt},
      {"３，０", std::nullopt},  // a full-width comma is no full stop
      {"五十", std::nullopt},
      {"５０円", std::nullopt},
      {"５０ｘ", std::nullopt},
      {"\xEF\xBC", std::nullopt},              // the start of a full-width form, cut short
      {"\xEF\xBC\x95\xBC\x90", std::nullopt},  // a digit, then bytes of a broken one
      {"\x82\x54\x82\x4F", std::nullopt},      // "５０" in Shift_JIS: the width is UTF-8
  };
  for (const Case& c : cases) EXPECT_EQ(LineWidthFromText(c.text), c.width) << c.text;
}

TEST_F(HtmlPageTest, UnwritablePageIsReportedAndTheOldOneKept) {
  Load(Log({"x"}));
  // A folder holds the page's name.
  std::filesystem::create_directory(FsPath(path + ".htm"));
  EXPECT_EQ(ui::ExportHtml(store, HtmlOrder::Ascending, "50", dialogs), ExportOutcome::NotWritten);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text,
            path + ".htmを作成できませんでした。指定した名前はフォルダです。");
  EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
  EXPECT_TRUE(std::filesystem::is_directory(FsPath(path + ".htm")));
  EXPECT_EQ(store.LineTotal, 1);

  // The log's folder has gone since it was loaded.
  std::filesystem::remove(FsPath(path + ".htm"));
  std::filesystem::remove(FsPath(path));
  std::filesystem::remove(dir.path());
  dialogs.Clear();
  EXPECT_EQ(ui::ExportHtml(store, HtmlOrder::Ascending, "50", dialogs), ExportOutcome::NotWritten);
  EXPECT_EQ(dialogs.OnlyMessage(),
            path + ".htmを作成できませんでした。ファイルまたはフォルダが見つかりません。");
  std::filesystem::create_directory(dir.path());
}

TEST_F(HtmlPageTest, OutOfMemoryLeavesTheOldPageAndNoTemporaryFile) {
  if (!testing::kAddressSpaceLimitWorks)
    GTEST_SKIP() << "AddressSanitizer's own reservations leave no address-space limit";
  // An index entry holds the key line from column 22 on: 72 MiB to copy. The
  // file is written in pieces, so that no large block freed by the test
  // itself is left for the export to reuse under the limit. A log this large
  // is loaded on two threads, and the helper's malloc arena keeps its heap's
  // address space (up to 64 MiB) after the thread ends; an allocation refused
  // elsewhere is retried there, so the line is made larger than that heap.
  path = dir.File("forum.txt");
  const std::string header = Sjis(Header("001", "ABC00001", "01/01", "     1", "題名"));
  const std::string key = Sjis(KeyLine());
  constexpr int kMiB = 72;
  {
    std::ofstream out(path, std::ios::binary);
    out << header << "\r\n" << key;
    const std::string piece(1 << 20, 'k');
    for (int i = 0; i < kMiB; ++i) out << piece;
    out << "\r\nbody\r\n";
  }
  ASSERT_TRUE(log::LoadLogFile(store, path));
  dialogs.Clear();
  WriteFile(path + ".htm", "earlier page");
  ExportOutcome page;
  ExportOutcome text;
  {
    const testing::AddressSpaceLimit limit(8 << 20);
    page = ui::ExportHtml(store, HtmlOrder::Descending, "50", dialogs);
    // The store is whole: the reverse text, which copies no line, is written.
    text = ui::ExportReverseText(store, dialogs);
  }
  EXPECT_EQ(page, ExportOutcome::NotWritten);
  EXPECT_EQ(text, ExportOutcome::Written);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0].text, path + ".htmを作成できませんでした。メモリが足りません。");
  EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
  EXPECT_EQ(dialogs.messages[1].text, path + ".Rを作成しました");
  const std::string earlier = ReadFile(path + ".htm");
  EXPECT_TRUE(earlier == "earlier page") << earlier.size() << " bytes";
  EXPECT_EQ(ReadFile(path + ".R").size(), header.size() + key.size() + (kMiB << 20) + 10);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (Lines{"forum.txt", "forum.txt.R", "forum.txt.htm"}));
}

TEST_F(HtmlPageTest, ALargePageWrittenInTwoHalvesIsThePageWrittenInOne) {
  // Enough lines that a machine with two cores writes the second half of
  // the sections on a thread of its own; documents of very different sizes,
  // so the halves are uneven in documents.
  std::string bytes = Log({"前書き"});
  for (int k = 1; k <= 300; ++k) {
    char number[4];
    std::snprintf(number, sizeof number, "%03d", k % 1000);
    char band[7];
    std::snprintf(band, sizeof band, "%6d", k % 100);
    bytes += Sjis(Header(number, "ABC12345", "01/02", band, "題名の話題")) + "\r\n" +
             Sjis(KeyLine()) + "\r\n";
    const int body = k % 37 == 0 ? 9000 : k % 5;
    for (int j = 0; j < body; ++j) bytes += Sjis("本文<b>&の行</b>") + std::to_string(j) + "\r\n";
  }
  Load(bytes);
  ASSERT_GE(store.LineTotal, 1 << 16);
  ASSERT_EQ(store.DocCount, 300);

  for (const HtmlOrder order : {HtmlOrder::Ascending, HtmlOrder::Descending}) {
    SCOPED_TRACE(order == HtmlOrder::Ascending ? "ascending" : "descending");
    // The same page, one piece after another by one thread.
    const std::string expectedPath = dir.File("expected.htm");
    platform::LineFileWriter expected;
    ASSERT_TRUE(expected.Create(expectedPath));
    WriteHtmlHead(store, expected);
    const BandScale scale = MakeBandScale(store);
    for (std::int64_t p = 0; p < store.DocCount; ++p)
      expected.WriteLine(FormatIndexRow(
          store, order == HtmlOrder::Ascending ? p + 1 : store.DocCount - p, order, scale));
    expected.WriteLine("</TABLE>");
    for (std::int64_t p = 0; p < store.DocCount; ++p)
      WriteDocSection(store, order == HtmlOrder::Ascending ? p + 1 : store.DocCount - p, 7,
                      expected);
    expected.WriteLine("</BODY>");
    expected.WriteLine("</HTML>");
    ASSERT_TRUE(expected.Close());

    ASSERT_EQ(ui::ExportHtml(store, order, "7", dialogs), ExportOutcome::Written);
    const std::string page = Page();
    const std::string want = ReadFile(expectedPath);
    EXPECT_EQ(page.size(), want.size());
    EXPECT_TRUE(page == want);
    // Only the page is left in the folder: no part of it stays behind.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"expected.htm", "forum.txt", "forum.txt.htm"}));
    std::filesystem::remove(expectedPath);
  }
}

}  // namespace
}  // namespace tesvon::exporting
