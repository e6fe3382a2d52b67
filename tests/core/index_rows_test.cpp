#include "export/index_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/band_color.h"
#include "tests/core/export_fixture.h"
#include "text/text.h"

namespace tesvon::exporting {
namespace {

using testing::Header;
using testing::KeyLine;
using testing::Log;
using testing::Sjis;

class IndexRowTest : public testing::ExportTest {};

// The format's own worked example: document 007 in the middle of a log whose
// band values run from 600 to 1800 (width 100, so 812 falls in band 3), with
// twelve body lines of 431 characters in all.
std::string WorkedExampleLog() {
  std::string log =
      Log({"preamble", Header("001", "AAA00001", "05/20", "   600", "first"), KeyLine()});
  log += Log({Header("007", "XYZ01234", "05/21", "   812", "Route notes"),
              "検索キー： walk map       trails"});
  for (int i = 0; i < 11; ++i)
    log += Log({std::string(11, 'x') + "山歩きの会"
                                       "山歩きの会山歩きの会山歩きの会"
                                       "山歩きの会"});
  log += Log({std::string(35, 'z')});
  log += Log({Header("099", "ZZZ99999", "05/22", "  1800", "last"), KeyLine()});
  return log;
}

TEST_F(IndexRowTest, WorkedExampleInBothOrders) {
  Load(WorkedExampleLog());
  ASSERT_EQ(store.DocCount, 3);
  ASSERT_EQ(store.DocLineCount[2], 12);
  ASSERT_EQ(store.DocCharCount[2], 431);
  const std::string common =
      "<TR><TH BGCOLOR=\"#88DDFF\"><A HREF = \"#007\">007</A><A NAME =\"00007\"></A>\r\n"
      "</TH>\r\n"
      "<TH>XYZ01234</TH>\r\n"
      "<TH ALIGN=LEFT>05/21</TH>\r\n"
      "<TH BGCOLOR=\"#00CCFF\">   812</TH>\r\n"
      "<TH ALIGN=LEFT>Route notes</TH></TR>\r\n"
      "<TR><TH></TH><TH>walk map</TH><TH ALIGN=LEFT>trails</TH>\r\n";
  EXPECT_EQ(FormatIndexRow(store, 2, HtmlOrder::Descending),
            common + "<TH ALIGN=LEFT>12</TH><TH ALIGN=LEFT>431</TH></TR>");
  EXPECT_EQ(FormatIndexRow(store, 2, HtmlOrder::Ascending), common + "<TH ALIGN=LEFT>12</TH></TR>");
}

TEST_F(IndexRowTest, SecondLineOfTwentyCharactersTakesTheShortTail) {
  const std::string header = Header("  7", "XYZ01234", "05/21", "   812", "題名");
  struct Case {
    const char* what;
    std::string second;
    std::string seventhLine;
  } cases[] = {
      {"20 ascii-padded characters", "検索キー： walk map      ",
       "<TR><TH></TH><TH>walk map</TH></TR>"},
      {"21 characters, empty rest", "検索キー： walk map       ",
       "<TR><TH></TH><TH>walk map</TH><TH ALIGN=LEFT></TH>"},
      {"20 japanese characters", "検索キー：山歩き山歩き山歩き山歩き山歩き",
       "<TR><TH></TH><TH>歩き山歩き山歩き</TH></TR>"},
      {"21 japanese characters", "検索キー：山歩き山歩き山歩き山歩き山歩き山",
       "<TR><TH></TH><TH>歩き山歩き山歩き</TH><TH ALIGN=LEFT></TH>"},
      {"22 japanese characters", "検索キー：山歩き山歩き山歩き山歩き山歩き山海",
       "<TR><TH></TH><TH>歩き山歩き山歩き</TH><TH ALIGN=LEFT>海</TH>"},
      {"shorter than column 14", "検索キー： ab", "<TR><TH></TH><TH>ab</TH></TR>"},
      {"six characters", "検索キー： ", "<TR><TH></TH><TH></TH></TR>"},
  };
  for (const auto& c : cases) {
    Load(Log({header, c.second}));
    for (const HtmlOrder order : {HtmlOrder::Ascending, HtmlOrder::Descending}) {
      const auto lines = SplitLines(FormatIndexRow(store, 1, order));
      ASSERT_GE(lines.size(), 7u) << c.what;
      EXPECT_EQ(lines[6], Sjis(c.seventhLine)) << c.what;
      // The long tail's counts: the only document has no body lines.
      if (lines.size() == 8) {
        EXPECT_EQ(lines[7], order == HtmlOrder::Descending
                                ? "<TH ALIGN=LEFT>0</TH><TH ALIGN=LEFT>0</TH></TR>"
                                : "<TH ALIGN=LEFT>0</TH></TR>")
            << c.what;
      } else {
        EXPECT_EQ(lines.size(), 7u) << c.what;
      }
    }
    // Blanks in columns 1-3 pass into link, link text and anchor unchanged.
    EXPECT_EQ(SplitLines(FormatIndexRow(store, 1, HtmlOrder::Ascending))[0],
              "<TR><TH BGCOLOR=\"#88DDFF\"><A HREF = \"#  7\">  7</A>"
              "<A NAME =\"00  7\"></A>");
  }
}

TEST_F(IndexRowTest, LogTextIsEscapedAndShortHeadersGiveShortTitles) {
  // Markup in every free column; 31 characters, so the title cell holds
  // only columns 30-31. Quotes and every other byte stay as they are.
  const std::string header = Header("007", "ABC0<&>1", "<1/&>", "<&>\" 9", "&<");
  Load(Log({header, "検索キー：<b>&amp;</b>"}));
  const auto lines = SplitLines(FormatIndexRow(store, 1, HtmlOrder::Ascending));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[2], "<TH>ABC0&lt;&amp;&gt;1</TH>");
  EXPECT_EQ(lines[3], "<TH ALIGN=LEFT>&lt;1/&amp;&gt;</TH>");
  EXPECT_EQ(lines[4], "<TH BGCOLOR=\"#00EEFF\">&lt;&amp;&gt;\" 9</TH>");
  EXPECT_EQ(lines[5], "<TH ALIGN=LEFT>&amp;&lt;</TH></TR>");
  EXPECT_EQ(lines[6], "<TR><TH></TH><TH>b&gt;&amp;amp;&lt;</TH></TR>");

  // The long tail's rest of the second line, with Japanese around markup:
  // columns 22 on hold "<山&海>".
  Load(Log({header, "検索キー： walk map       <山&海>"}));
  const auto longTail = SplitLines(FormatIndexRow(store, 1, HtmlOrder::Descending));
  ASSERT_EQ(longTail.size(), 8u);
  EXPECT_EQ(longTail[6], "<TR><TH></TH><TH>walk map</TH><TH ALIGN=LEFT>&lt;" + Sjis("山") +
                             "&amp;" + Sjis("海") + "&gt;</TH>");
}

TEST_F(IndexRowTest, WrittenStraightIntoThePageItIsTheSameEntryAsItsString) {
  // The page writes entries straight into its buffer; the string form is
  // the reference. Entries that end right where the log ends (the escape
  // reads past a text's end there), markup against every cell's edge,
  // double-byte columns, both tails, and an entry too large for the buffer,
  // which takes the string's way.
  const std::string huge(std::size_t{3} << 20, '&');
  struct Case {
    const char* what;
    std::vector<std::string> lines;
  } cases[] = {
      {"markup in every column, short tail",
       {Header("007", "ABC0<&>1", "<1/&>", "<&>\" 9", "&<"), "検索キー：<b>&amp;</b>"}},
      {"double-byte columns, long tail",
       {"001全角 ABC0漢字あ1日本語5/二十日   812 タイトル",
        "検索キー： 山歩きの会 地図       <山&海>>>"}},
      {"shortest header, key line alone",
       {Header("007", "ABC00001", "05/21", "   812", "&<"), "検索キー："}},
      {"long tail cut at its last byte",
       {Header("123", "XYZ01234", "12/31", "  9999", "tt"), "検索キー： " + std::string(40, '>')}},
      {"entry larger than the buffer",
       {Header("001", "ABC00001", "05/21", "     1", huge), KeyLine() + huge}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The entry's lines are the log's last, without a line end after them.
    std::string bytes = Log({"preamble"});
    for (const std::string& line : c.lines) bytes += Log({line});
    bytes.resize(bytes.size() - 2);
    Load(bytes);
    ASSERT_EQ(store.DocCount, 1);
    const BandScale scale = MakeBandScale(store);
    for (const HtmlOrder order : {HtmlOrder::Ascending, HtmlOrder::Descending}) {
      const std::string pagePath = dir.File("entry.htm");
      platform::LineFileWriter page;
      ASSERT_TRUE(page.Create(pagePath));
      page.Write("before ");
      WriteIndexRow(store, 1, order, scale, NumberAnchors(store), page);
      page.Write("after");
      ASSERT_TRUE(page.Close());
      EXPECT_EQ(testing::ReadFile(pagePath),
                "before " + FormatIndexRow(store, 1, order, scale) + "\r\nafter");
    }
  }
}

TEST_F(IndexRowTest, BandCellTakesColumns23To28AfterDoubleByteColumns) {
  // Double-byte characters in every free column before the value: columns
  // 23-28 are "   812" only when counted in characters. Band values 600 to
  // 1800 give width 100, so 812 falls in band 3.
  const std::string wide = "001全角 ABC0漢字あ1日本語5/二十日   812 タイトル";
  Load(Log({Header("001", "AAA00001", "05/20", "   600", "first"), KeyLine(), wide, KeyLine(),
            Header("099", "ZZZ99999", "05/22", "  1800", "last"), KeyLine()}));
  ASSERT_EQ(store.DocCount, 3);
  const BandScale scale = MakeBandScale(store);
  ASSERT_EQ(BandColor(store, scale, 2), "BGCOLOR=\"#00CCFF\"");
  for (const HtmlOrder order : {HtmlOrder::Ascending, HtmlOrder::Descending}) {
    const auto lines = SplitLines(FormatIndexRow(store, 2, order, scale));
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[4], "<TH BGCOLOR=\"#00CCFF\">   812</TH>");
  }
}

TEST_F(IndexRowTest, LastDocumentShowsItsTrueLineCount) {
  // Long-tail key lines, so every entry shows its counts.
  const std::string key = "検索キー： walk map       trails";
  const std::string h1 = Header("001", "AAA00001", "05/20", "    10", "one");
  const std::string h2 = Header("002", "BBB00002", "05/21", "    20", "two");
  struct Case {
    const char* what;
    std::initializer_list<std::string> lines;
    const char* lastCounts;  // the last entry's count line, Descending
  } cases[] = {
      {"7 body lines",
       {h1, key, "a", "b", "c", "d", "e", "f", "g"},
       "<TH ALIGN=LEFT>7</TH><TH ALIGN=LEFT>7</TH></TR>"},
      {"1 body line", {h1, key, "abc"}, "<TH ALIGN=LEFT>1</TH><TH ALIGN=LEFT>3</TH></TR>"},
      {"no body line", {h1, key}, "<TH ALIGN=LEFT>0</TH><TH ALIGN=LEFT>0</TH></TR>"},
      {"after a document with a body",
       {h1, key, "x", "y", h2, key, "zz"},
       "<TH ALIGN=LEFT>1</TH><TH ALIGN=LEFT>2</TH></TR>"},
  };
  for (const auto& c : cases) {
    Load(Log(c.lines));
    const auto lines = SplitLines(FormatIndexRow(store, store.DocCount, HtmlOrder::Descending));
    ASSERT_EQ(lines.size(), 8u) << c.what;
    EXPECT_EQ(lines[7], c.lastCounts) << c.what;
  }
  // The document before the last keeps its count without the next header.
  EXPECT_EQ(SplitLines(FormatIndexRow(store, 1, HtmlOrder::Descending))[7],
            "<TH ALIGN=LEFT>2</TH><TH ALIGN=LEFT>2</TH></TR>");
}

struct BandCase {
  const char* size;  // header columns 23-28
  const char* colour;
};

class BandColorTest : public testing::ExportTest {
 protected:
  // One document per size, in this order; checks every document's colour.
  void Check(std::initializer_list<BandCase> cases) {
    std::string log;
    int n = 0;
    for (const auto& c : cases) {
      const std::string number = "00" + std::to_string(++n % 10);
      log += Log({Header(number, "ABC00001", "01/01", c.size, "title"), KeyLine()});
    }
    Load(log);
    ASSERT_EQ(store.DocCount, static_cast<std::int64_t>(cases.size()));
    const BandScale scale = MakeBandScale(store);
    std::int64_t k = 0;
    for (const auto& c : cases) {
      ++k;
      EXPECT_EQ(BandColor(store, scale, k), std::string("BGCOLOR=\"") + c.colour + "\"")
          << "document " << k << " \"" << c.size << "\"";
    }
  }
};

TEST_F(BandColorTest, OneDocumentIsASinglePoint) {
  Check({{"   812", "#00EEFF"}});
  // Column 23 ends the reading at the blank: value 1, band value 812.
  Check({{"1  812", "#0077AA"}});
}

TEST_F(BandColorTest, SpreadOfSixOrLessGivesWidthZero) {
  Check(
      {{"    10", "#00EEFF"}, {"    11", "#0077AA"}, {"    16", "#0077AA"}, {"    10", "#00EEFF"}});
}

TEST_F(BandColorTest, ValuesFromZeroTo24UseWidthTwo) {
  Check({{"     0", "#00EEFF"},
         {"     2", "#00EEFF"},
         {"     3", "#00DDFF"},
         {"     4", "#00DDFF"},
         {"     5", "#00CCFF"},
         {"    12", "#0099FF"},
         {"    13", "#0088FF"},
         {"    17", "#0077EE"},
         {"    20", "#0077DD"},
         {"    21", "#0077CC"},
         {"    22", "#0077CC"},
         {"    23", "#0077AA"},
         {"    24", "#0077AA"}});
}

TEST_F(BandColorTest, ValueReadFromColumn23AndKeptAsAReal) {
  Check({{"     0", "#00EEFF"},
         {"    24", "#0077AA"},
         // Band value 24 (columns 24-28), value 100024 (23-28): above band 11.
         {"100024", "#0077AA"},
         // Band value 12 (half to even), value 12.5: band 7, not band 6.
         {" 12.5 ", "#0088FF"},
         {" 11.5 ", "#0099FF"}});
}

TEST_F(BandColorTest, ExtremeBandValuesDoNotOverflow) {
  // Band values -9999 to 99999: spread 109998, width 9166 (half to even).
  Check(
      {{" -9999", "#00EEFF"}, {"999999", "#0077AA"}, {" 89999", "#0077CC"}, {"  3335", "#00DDFF"}});
}

}  // namespace
}  // namespace tesvon::exporting
