#include "ui/messages.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <string>
#include <string_view>

#include "export/html_page.h"
#include "export/page_words.h"
#include "log/header_line.h"
#include "platform/file_errors.h"
#include "platform/text.h"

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
TEST(MessagesTest, WidthMessageIsBuiltFromTheLimits) {
  EXPECT_EQ(WidthRefusedText(exporting::MinLineWidth, exporting::MaxLineWidth),
            "１行の文字数には 1 から 32766 までの整数を指定してください。");
  EXPECT_EQ(WidthRefusedText(2, 80), "１行の文字数には 2 から 80 までの整数を指定してください。");
}

TEST(MessagesTest, EveryErrorHasAReasonEndingTheSentence) {
  for (const int error : {ENOENT, EACCES, EPERM, EISDIR, ENOTDIR, ENOSPC, EIO, ENAMETOOLONG, ENOMEM,
                          EFBIG, EMFILE, platform::NotRegularFile}) {
    const std::string reason = DescribeError(error);
    EXPECT_FALSE(reason.empty()) << error;
    EXPECT_TRUE(reason.ends_with("。")) << error << ": " << reason;
  }
  EXPECT_EQ(DescribeError(EACCES), "アクセスが拒否されました。");
}

}  // namespace
}  // namespace tesvon::ui
