#include "ui/messages.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "export/html_page.h"
#include "export/page_words.h"
#include "log/header_line.h"
#include "platform/code_page.h"
#include "platform/file_errors.h"
#include "text/numbers.h"
#include "text/text.h"
#include "ui/form.h"

namespace tesvon::ui {
namespace {

// The program's code page 932 texts are byte constants. Each is held to its
// UTF-8 spelling converted by the system's converter, an independent source.
TEST(MessagesTest, CodePage932ConstantsAreTheirTextsConverted) {
  if (platform::Utf8ToCp932("戻") == "?")
    GTEST_SKIP() << "this system has no code page 932 converter to compare with";
  const struct {
    std::string_view constant;
    const char* utf8;
  } cases[] = {
      {exporting::PageCaptionLine, "<CAPTION>　タイトル一覧  </CAPTION>"},
      {exporting::BackLinkWord, "戻る"},
      {log::SearchKey, "検索キー："},
  };
  for (const auto& c : cases) EXPECT_EQ(c.constant, platform::Utf8ToCp932(c.utf8)) << c.utf8;
}

// The limits appear once, in the export's constants; the message follows them.
// The help names the window's buttons and field by their captions and gives
// the width range the page accepts: a caption or a limit changed in its own
// home and not in the help is found here.
TEST(MessagesTest, HelpTextHoldsTheFormsCaptionsAndThePagesWidthRange) {
  const std::string help = HelpText("man tesvon");
  int named = 0;
  for (const Control& control : form_tables::Controls) {
    if (control.kind == ControlKind::TextBox) continue;
    SCOPED_TRACE(std::string(control.name));
    EXPECT_NE(help.find(control.caption), std::string::npos) << control.caption;
    ++named;
  }
  EXPECT_EQ(named, 4);  // three buttons and the field's label
  const std::string range = "（" + text::IntToText(exporting::MinLineWidth) + "～" +
                            text::IntToText(exporting::MaxLineWidth) + "）";
  EXPECT_NE(help.find(range), std::string::npos) << range;
}

TEST(MessagesTest, WidthMessageIsBuiltFromTheLimits) {
  EXPECT_EQ(WidthRefusedText(exporting::MinLineWidth, exporting::MaxLineWidth),
            "１行の文字数には 1 から 32766 までの整数を指定してください。");
  EXPECT_EQ(WidthRefusedText(2, 80), "１行の文字数には 2 から 80 までの整数を指定してください。");
}

// Each reason word for word: one error told in another's words (a read-only
// place reported as a full disk) sends the user after the wrong cause.
TEST(MessagesTest, EachErrorHasItsOwnSentence) {
  const struct {
    int error;
    std::string_view reason;
  } cases[] = {
      {ENOENT, "ファイルまたはフォルダが見つかりません。"},
      {EACCES, "アクセスが拒否されました。"},
      {EPERM, "アクセスが拒否されました。"},
      {EISDIR, "指定した名前はフォルダです。"},
      {ENOTDIR, "パスの途中がフォルダではありません。"},
      {EROFS, "読み取り専用の場所です。"},
      {ENOSPC, "ディスクの空き容量が足りません。"},
#ifdef EDQUOT
      {EDQUOT, "ディスクの空き容量が足りません。"},
#endif
      {EIO, "入出力エラーが発生しました。"},
      {ENAMETOOLONG, "ファイル名が長すぎます。"},
      {ENOMEM, "メモリが足りません。"},
      {platform::NotRegularFile,
       "通常のファイルではありません（パイプやデバイスは読み込めません）。"},
      {platform::Utf16File,
       "UTF-16 で保存されたファイルです。Shift_JIS か UTF-8 で保存し直してください。"},
  };
  for (const auto& c : cases) EXPECT_EQ(DescribeError(c.error), c.reason) << c.error;
  // Any other error in the system's words for it, in the same sentence.
  for (const int error : {EFBIG, EMFILE})
    EXPECT_EQ(DescribeError(error),
              std::string("エラーが発生しました（") + std::strerror(error) + "）。")
        << error;
}

}  // namespace
}  // namespace tesvon::ui
