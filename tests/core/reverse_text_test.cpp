/*
 * These tests cover exporting a loaded log with its documents in reverse order to the log's path
 * with ".R" appended. Each test loads a log through the ExportTest fixture and calls
 * ui::ExportReverseText with the fixture's store and recording dialogs. It then compares the
 * written bytes and the messages that were shown. Expected output is built with the same Header,
 * KeyLine and Log helpers as the input. Cases cover kept bytes, CR LF line ends, many documents,
 * an empty result, and the refusals when nothing is loaded or the target is a folder.
 */
#include "export/reverse_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/core/export_fixture.h"

namespace tesvon::exporting {
namespace {

using testing::FsPath;
using testing::Header;
using testing::KeyLine;
using testing::Log;
using testing::ReadFile;
using testing::WriteFile;
using ui::MessageIcon;

class ReverseTextTest : public testing::ExportTest {
 protected:
  // This reads the export back from the name the export is expected to use, the fixture's path
  // plus ".R".
  std::string Output() { return ReadFile(path + ".R"); }
};

const std::string kA = Header("001", "AAA00001", "05/20", "    10", "一番目");
const std::string kB = Header("002", "BBB00002", "05/21", "    20", "二番目");
const std::string kC = Header("003", "CCC00003", "05/22", "    30", "三番目");
// This header is never followed by a key line. In the first test it sits among document B's lines
// and moves with B, so a header alone does not start a document.
const std::string kStray = Header("009", "ZZZ00009", "05/23", "    90", "no key line");

// The preamble before the first document is dropped. Each document keeps every line up to the next
// document's header. C's key line, over 200 bytes long, must come through whole. A second export
// must replace the file, not add to it.
TEST_F(ReverseTextTest, DocumentsComeLastFirstWithTheirOwnLines) {
  Load(Log({"preamble", "", kA, KeyLine(), "a1", kB, KeyLine(), "", kStray, "b2", kC,
            KeyLine("長い行が続きます" + std::string(200, 'x'))}));
  ASSERT_EQ(ui::ExportReverseText(store, dialogs), ExportOutcome::Written);
  EXPECT_EQ(Output(), Log({kC, KeyLine("長い行が続きます" + std::string(200, 'x')), kB, KeyLine(),
                           "", kStray, "b2", kA, KeyLine(), "a1"}));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, path + ".Rを作成しました");
  EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::None);
  EXPECT_EQ(dialogs.messages[0].title, "Tesvon");

  // Again: the same file, replaced.
  ASSERT_EQ(ui::ExportReverseText(store, dialogs), ExportOutcome::Written);
  EXPECT_EQ(Output(), Log({kC, KeyLine("長い行が続きます" + std::string(200, 'x')), kB, KeyLine(),
                           "", kStray, "b2", kA, KeyLine(), "a1"}));
}

// The input is put together by hand with LF-only line ends. The body's bytes must appear
// unchanged, and only its line end becomes CR LF.
TEST_F(ReverseTextTest, EveryByteOfTheDocumentsIsKept) {
  // Undecodable bytes and doubly-mapped codes in a body, LF-only line ends.
  const std::string body = "\x80\xA0\xFD\xFF\xED\x40\xFA\x5C\x87\x54\xFA\x4A\x82";
  Load(testing::Sjis(kA) + "\n" + testing::Sjis(KeyLine()) + "\n" + body + "\n");
  ASSERT_EQ(ui::ExportReverseText(store, dialogs), ExportOutcome::Written);
  EXPECT_EQ(Output(), Log({kA, KeyLine()}) + body + "\r\n");
}

// A lone CR also ends a line: "a3\ra4" gives two lines, and "\r\r" after a CR LF gives two empty
// lines. The last line, which has no end, still gets CR LF in the output.
TEST_F(ReverseTextTest, EveryLineEndsInCrLfWhateverItEndedInBefore) {
  // Runs of lines ending in CR LF, broken by LF, CR, empty lines and a last
  // line with no line end, in both documents.
  const std::string a = testing::Sjis(kA) + "\r\n" + testing::Sjis(KeyLine()) + "\r\n" +
                        "a1\r\na2\na3\ra4\r\n\r\n\na5\r\n";
  const std::string b =
      testing::Sjis(kB) + "\n" + testing::Sjis(KeyLine()) + "\r\n" + "b1\r\n\r\rb2";
  Load(a + b);
  ASSERT_EQ(ui::ExportReverseText(store, dialogs), ExportOutcome::Written);
  EXPECT_EQ(Output(), Log({kB, KeyLine(), "b1", "", "", "b2", kA, KeyLine(), "a1", "a2", "a3", "a4",
                           "", "", "a5"}));
}

TEST_F(ReverseTextTest, HundredsOfDocumentsComeLastFirstEveryOneWhole) {
  // Enough documents that they are gathered in several goes; every seventh
  // has a line ending in LF alone, and the last line of the log has none.
  constexpr int kDocuments = 700;
  std::string log;
  std::vector<std::string> want;
  // want is filled from k = 700 down, so it already lists the documents in the reversed order the
  // export must produce, four lines per document.
  for (int k = kDocuments; k >= 1; --k) {
    char number[8], id[16];
    std::snprintf(number, sizeof number, "%03d", k % 1000);
    std::snprintf(id, sizeof id, "DOC%05d", k);
    const std::string header = Header(number, id, "05/20", "    10", "題名です");
    const std::vector<std::string> lines = {header, KeyLine(), "本文" + std::to_string(k), "end"};
    want.insert(want.end(), lines.begin(), lines.end());
  }
  for (int k = 1; k <= kDocuments; ++k) {
    // Document k of the log is taken from the end of want. For example, k = 1 reads index 4 * 699
    // = 2796, and k = 700 reads index 0. The fourth line is ASCII and is added without Sjis.
    const auto at = static_cast<std::size_t>(4 * (kDocuments - k));
    log += testing::Sjis(want[at]) + "\r\n" + testing::Sjis(want[at + 1]) + "\r\n" +
           testing::Sjis(want[at + 2]) + (k % 7 == 0 ? "\n" : "\r\n") + want[at + 3] +
           (k == kDocuments ? "" : "\r\n");
  }
  Load(log);
  // This checks that all 700 documents were recognised before exporting, so a miscount fails here
  // rather than as a mismatch in the output.
  ASSERT_EQ(store.DocCount, kDocuments);
  ASSERT_EQ(ui::ExportReverseText(store, dialogs), ExportOutcome::Written);
  std::string expected;
  for (const auto& line : want) expected += testing::Sjis(line) + "\r\n";
  EXPECT_EQ(Output(), expected);
}

// An existing ".R" with content must be replaced by an empty file, and the success message is
// still shown.
TEST_F(ReverseTextTest, LogWithoutDocumentsGivesAnEmptyFile) {
  Load(Log({"only", "preamble"}));
  WriteFile(path + ".R", "earlier");
  ASSERT_EQ(ui::ExportReverseText(store, dialogs), ExportOutcome::Written);
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(dialogs.OnlyMessage(), path + ".Rを作成しました");
}

// With nothing loaded, the result is NothingLoaded. Then a folder under the target name gives
// NotWritten, and the folder must still be there afterwards.
TEST_F(ReverseTextTest, NothingLoadedAndUnwritableTouchNoFile) {
  EXPECT_EQ(ui::ExportReverseText(store, dialogs), ExportOutcome::NothingLoaded);
  EXPECT_EQ(dialogs.OnlyMessage(), "ファイルが読み込まれていません。");

  Load(Log({kA, KeyLine()}));
  std::filesystem::create_directory(FsPath(path + ".R"));
  EXPECT_EQ(ui::ExportReverseText(store, dialogs), ExportOutcome::NotWritten);
  EXPECT_EQ(dialogs.OnlyMessage(), path + ".Rを作成できませんでした。指定した名前はフォルダです。");
  EXPECT_TRUE(std::filesystem::is_directory(FsPath(path + ".R")));
}

}  // namespace
}  // namespace tesvon::exporting
