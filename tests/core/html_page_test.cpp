#include "export/html_page.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "export/index_rows.h"
#include "export/sections.h"
#include "export_fixture.h"

namespace tesvon::exporting {
namespace {

using platform::MessageIcon;
using testing::Header;
using testing::KeyLine;
using testing::Log;
using testing::ReadFile;
using testing::Sjis;
using testing::WriteFile;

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
    EXPECT_TRUE(page.create(out));
    WriteDocSection(store, 1, width, page);
    EXPECT_TRUE(page.close());
    return SplitLines(ReadFile(out));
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
  EXPECT_EQ(lines[1], "<H4><A NAME = \"#042\">" +
                          Sjis(Header("042", "ABC00001", "01/01", "     1", "題名")) +
                          "</A><BR>" + Sjis(KeyLine()) + "</H4>");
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
      {"120 characters", a50 + b50 + std::string(20, 'c'), 50,
       {a50 + "<BR>", b50 + "<BR>", std::string(20, 'c') + "<BR>"}},
      {"50 full-width characters in 100 bytes", wide50, 50, {wide50 + "<BR>"}},
      {"51 full-width characters", wide51, 50, {wide50 + "<BR>", Sjis("海") + "<BR>"}},
      {"a trail byte like a backslash stays with its lead",
       std::string(49, 'a') + "\x95\x5C" + "z", 50,
       {std::string(49, 'a') + "\x95\x5C<BR>", "z<BR>"}},
      {"empty line", "", 50, {"<BR>"}},
      {"width 1, one character", "x", 1, {"x<BR>"}},
      {"width 1, ascii", "ab", 1, {"a<BR>", "b<BR>"}},
      {"width 1, japanese", Sjis("日本"), 1, {Sjis("日") + "<BR>", Sjis("本") + "<BR>"}},
      {"width 1, empty line", "", 1, {"<BR>"}},
      {"markup passes unchanged", "<b>&amp;</b>", 50, {"<b>&amp;</b><BR>"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Body(c.line, c.width), c.pieces) << c.what;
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
          "<BODY BGCOLOR=\"#FFFFFF\"TEXT=\"#000000\"LINK=\"#0000FF\"VLINK=\"#0000FF\"ALINK=\"#808000\">",
          "<HR>",
          "<TABLE BORDER=1>",
          Sjis("<CAPTION>　タイトル一覧  </CAPTION>")};
}

TEST_F(HtmlPageTest, LogWithoutDocumentsGivesTheTwelveLinePage) {
  Load(Log({"ただの", "テキスト"}));
  EXPECT_EQ(ExportHtml(store, HtmlOrder::Ascending, "50", dialogs), ExportOutcome::Written);
  Lines expected = Head(Sjis(path));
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
  Load(Log({"pre", h1, KeyLine(), "one", h2, KeyLine(), "two", "three"}),
           "log & 日本.txt");
  const auto entry = [&](std::int64_t k, HtmlOrder order) {
    return SplitLines(FormatIndexRow(store, k, order));
  };
  const Lines section1 = {"<HR>",
                          "<H4><A NAME = \"#001\">" + Sjis(h1) + "</A><BR>" +
                              Sjis(KeyLine()) + "</H4>",
                          "one<BR>", "<A HREF = \"#00001\">" + Sjis("戻る") + "</A>"};
  const Lines section2 = {"<HR>",
                          "<H4><A NAME = \"#002\">" + Sjis(h2) + "</A><BR>" +
                              Sjis(KeyLine()) + "</H4>",
                          "two<BR>", "thr<BR>", "ee<BR>",
                          "<A HREF = \"#00002\">" + Sjis("戻る") + "</A>"};
  const auto build = [](const std::vector<Lines>& parts) {
    Lines all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const Lines head = Head(Sjis(path));
  const Lines tableEnd = {"</TABLE>"};
  const Lines pageEnd = {"</BODY>", "</HTML>"};

  ASSERT_EQ(ExportHtml(store, HtmlOrder::Ascending, "3", dialogs), ExportOutcome::Written);
  EXPECT_EQ(SplitLines(Page()),
            build(std::vector<Lines>{head, entry(1, HtmlOrder::Ascending), entry(2, HtmlOrder::Ascending),
                   tableEnd, section1, section2, pageEnd}));

  ASSERT_EQ(ExportHtml(store, HtmlOrder::Descending, " 3 ", dialogs), ExportOutcome::Written);
  EXPECT_EQ(SplitLines(Page()),
            build(std::vector<Lines>{head, entry(2, HtmlOrder::Descending), entry(1, HtmlOrder::Descending),
                   tableEnd, section2, section1, pageEnd}));
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0].text, path + ".htmを作成しました");
  EXPECT_EQ(dialogs.messages[1].text, path + ".htmを作成しました");
}

TEST_F(HtmlPageTest, TitleHoldsThePathInCodePage932) {
  Load(Log({"x"}), "a&b 山 \xF0\x9F\x98\x80.txt");
  ASSERT_EQ(ExportHtml(store, HtmlOrder::Ascending, "50", dialogs), ExportOutcome::Written);
  const Lines lines = SplitLines(Page());
  const std::string folder = dir.path().string();
  EXPECT_EQ(lines[3], "<TITLE>" + Sjis(folder) + "/a&b " + Sjis("山") + " ?.txt</TITLE>");
}

TEST_F(HtmlPageTest, NothingLoadedTouchesNoFile) {
  EXPECT_EQ(ExportHtml(store, HtmlOrder::Ascending, "50", dialogs),
            ExportOutcome::NothingLoaded);
  EXPECT_EQ(dialogs.OnlyMessage(), "ファイルが読み込まれていません。");

  // An empty file loads, and counts as nothing loaded.
  Load("", "empty.txt");
  WriteFile(path + ".htm", "earlier page");
  EXPECT_EQ(ExportHtml(store, HtmlOrder::Descending, "50", dialogs),
            ExportOutcome::NothingLoaded);
  EXPECT_EQ(dialogs.OnlyMessage(), "ファイルが読み込まれていません。");
  EXPECT_EQ(Page(), "earlier page");
}

TEST_F(HtmlPageTest, WidthThatIsNoWholeNumberFromOneTo32766IsRefused) {
  Load(Log({Header("001", "AAA00001", "05/20", "    10", "title"), KeyLine(), "body"}));
  WriteFile(path + ".htm", "earlier page");
  for (const char* width : {"", "abc", "0", "-5", "32767", "40000", "1.2.3", "5 0",
                            "\xEF\xBC\x95\xEF\xBC\x90"}) {
    dialogs.Clear();
    EXPECT_EQ(ExportHtml(store, HtmlOrder::Ascending, width, dialogs), ExportOutcome::Failed)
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
    EXPECT_EQ(ExportHtml(store, HtmlOrder::Ascending, width, dialogs), ExportOutcome::Written)
        << width;
  }
  // "2.5" rounds to 2: the body line "body" is cut in two.
  EXPECT_NE(Page().find("bo<BR>\r\ndy<BR>\r\n"), std::string::npos);
}

TEST_F(HtmlPageTest, UnwritablePageIsReportedAndTheOldOneKept) {
  Load(Log({"x"}));
  // A folder holds the page's name.
  std::filesystem::create_directory(path + ".htm");
  EXPECT_EQ(ExportHtml(store, HtmlOrder::Ascending, "50", dialogs), ExportOutcome::Failed);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text,
            path + ".htmを作成できませんでした。指定した名前はフォルダです。");
  EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Critical);
  EXPECT_TRUE(std::filesystem::is_directory(path + ".htm"));
  EXPECT_EQ(store.LineTotal, 1);

  // The log's folder has gone since it was loaded.
  std::filesystem::remove(path + ".htm");
  std::filesystem::remove(path);
  std::filesystem::remove(dir.path());
  dialogs.Clear();
  EXPECT_EQ(ExportHtml(store, HtmlOrder::Ascending, "50", dialogs), ExportOutcome::Failed);
  EXPECT_EQ(dialogs.OnlyMessage(),
            path + ".htmを作成できませんでした。ファイルまたはフォルダが見つかりません。");
  std::filesystem::create_directory(dir.path());
}

}  // namespace
}  // namespace tesvon::exporting
