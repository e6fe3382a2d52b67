// The one conversion between the program's UTF-8 and the system's UTF-16
// that every Windows half uses: texts shown and read back, arguments, console
// output, names of files.

#include "platform/windows_system.h"

#include <shellapi.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "log/log_loader.h"
#include "log/log_store.h"
#include "platform/command_words.h"
#include "platform/file_errors.h"
#include "platform/file_identity.h"
#include "platform/utf8_paths.h"
#include "tests/core/command_line_cases.h"
#include "tests/test_files.h"
#include "ui/messages.h"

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

// The program splits its command line itself, to tell quoted wildcards from
// unquoted ones; the words must be those the system's own split gives.
TEST(WindowsCommandLineTest, TheProgramsSplitIsTheSystemsOwn) {
  for (const testing::CommandLineCase& c : testing::kCommandLineCases) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(WideText(c.line).c_str(), &count);
    ASSERT_NE(wide, nullptr) << c.line;
    std::vector<std::string> system;
    for (int i = 0; i < count; ++i) system.push_back(Utf8Text(wide[i]));
    ::LocalFree(wide);
    std::vector<std::string> own;
    for (const CommandWord& word : SplitCommandLine(c.line)) own.push_back(word.text);
    EXPECT_EQ(own, system) << c.line;
  }
}

// Every path in the form Windows itself resolves it to: that form is shown,
// and names outputs and tells files apart.
TEST(WindowsPathFormTest, PathsAreTakenAsWindowsResolvesThem) {
  testing::TempDir dir("path forms");
  const std::string base = AbsolutePath(Utf8FromPath(dir.path()));
  ASSERT_FALSE(base.empty());
  ASSERT_EQ(base.find('/'), std::string::npos) << base;
  std::string slashed = base;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  const struct {
    std::string given;
    std::string shown;
  } cases[] = {
      {base + "\\a.log", base + "\\a.log"},
      {base + "\\a.log.", base + "\\a.log"},
      {base + "\\b.htm. . ", base + "\\b.htm"},
      {slashed + "/sub/../a.log", base + "\\a.log"},
      {"\\\\?\\" + base + "\\a.log", base + "\\a.log"},
      // Only the prefixed form names a file whose name ends in a dot.
      {"\\\\?\\" + base + "\\a.log.", "\\\\?\\" + base + "\\a.log."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AbsolutePath(c.given), c.shown) << c.given;
    EXPECT_EQ(SystemFormOfPath(c.given), c.shown) << c.given;
  }
  // A relative name is taken in the current folder.
  const std::string current = Utf8FromPath(std::filesystem::current_path());
  EXPECT_EQ(AbsolutePath("x.log."), AbsolutePath(current + "\\x.log"));

  // A name not there yet is told apart in its resolved form too: "b.htm."
  // is the page "b.htm" of a log "b".
  const auto dotted = FileIdentityOf(base + "\\b.htm.");
  const auto plain = ReplacedFileIdentityOf(slashed + "/b.htm");
  ASSERT_TRUE(dotted && plain);
  EXPECT_EQ(*dotted, *plain);
  EXPECT_NE(*FileIdentityOf(base + "\\c.htm"), *plain);
}

// An error the program's catalog does not word is told in the system's own
// words (the user's language), never in the C library's English.
TEST(WindowsErrorTextTest, AnErrorTheCatalogDoesNotWordIsInTheSystemsOwnWords) {
  testing::TempDir dir("error texts");
  wchar_t* text = nullptr;
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, ERROR_INVALID_NAME, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  ASSERT_GT(length, 0u);
  std::wstring words(text, length);
  ::LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' || words.back() == L' '))
    words.pop_back();

  log::LogStore store;
  const log::LoadOutcome bad = log::LoadLogFile(store, dir.File("a<b.log"));
  ASSERT_FALSE(bad);
  EXPECT_TRUE(IsWindowsError(bad.error)) << bad.error;
  EXPECT_EQ(ui::DescribeError(bad.error), "エラーが発生しました（" + Utf8Text(words) + "）。");
  EXPECT_EQ(ui::DescribeError(ErrnoFromWindows(ERROR_INVALID_NAME)),
            "エラーが発生しました（" + Utf8Text(words) + "）。");
  // What the catalog words keeps its words; a pattern that matched nothing
  // is a name that is not there.
  EXPECT_EQ(ui::DescribeError(ErrnoFromWindows(ERROR_ACCESS_DENIED)), "アクセスが拒否されました。");
  const log::LoadOutcome pattern = log::LoadLogFile(store, dir.File("*.log"));
  EXPECT_EQ(pattern.error, ENOENT);
}

}  // namespace
}  // namespace tesvon::platform
