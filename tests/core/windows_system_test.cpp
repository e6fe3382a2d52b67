// The one conversion between the program's UTF-8 and the system's UTF-16
// that every Windows half uses: texts shown and read back, arguments, console
// output, names of files.

#include "platform/windows_system.h"

#include <gtest/gtest.h>
#include <string>

namespace tesvon::platform {
namespace {

constexpr wchar_t kReplacement = 0xFFFD;
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

TEST(WindowsTextTest, Utf8AndUtf16EachWayWithReplacementForWhatIsNotText) {
  struct Case {
    const char* what;
    std::string utf8;
    std::wstring utf16;
    bool toUtf16, toUtf8;  // which way the pair holds
  };
  const Case cases[] = {
      {"empty", "", L"", true, true},
      {"ASCII", "tesvon-batch -w 7 a.log", L"tesvon-batch -w 7 a.log", true, true},
      {"Japanese", "過去ログ　１行の文字数", L"過去ログ　１行の文字数", true, true},
      {"half-width kana", "ﾍﾙﾌﾟ", L"ﾍﾙﾌﾟ", true, true},
      {"an emoji: a surrogate pair",
       "a😀b",
       {L'a', wchar_t(0xD83D), wchar_t(0xDE00), L'b'},
       true,
       true},
      {"a byte that is no UTF-8",
       "a\xFF"
       "b",
       {L'a', kReplacement, L'b'},
       true,
       false},
      {"a lone continuation byte", "\x80", {kReplacement}, true, false},
      {"a lone high surrogate",
       std::string("x") + kReplacementUtf8 + "y",
       {L'x', wchar_t(0xD800), L'y'},
       false,
       true},
      {"a lone low surrogate at the end",
       std::string("x") + kReplacementUtf8,
       {L'x', wchar_t(0xDC00)},
       false,
       true},
  };
  for (const Case& c : cases) {
    if (c.toUtf16) {
      EXPECT_EQ(WideText(c.utf8), c.utf16) << c.what;
    }
    if (c.toUtf8) {
      EXPECT_EQ(Utf8Text(c.utf16), c.utf8) << c.what;
    }
  }
}

TEST(WindowsTextTest, APathThatIsNoUtf8NamesNoFileWhereTextGetsReplacements) {
  EXPECT_EQ(WidePath("logs\\a\xFF.log"), L"");
  EXPECT_EQ(WideText("logs\\a\xFF.log"), std::wstring(L"logs\\a") + kReplacement + L".log");
  EXPECT_EQ(WidePath("logs\\過去ログ.log"), L"logs\\過去ログ.log");
}

}  // namespace
}  // namespace tesvon::platform
