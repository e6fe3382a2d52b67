#include "text/shown_name.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace tesvon::text {
namespace {

TEST(ShownNameTest, ControlCharactersAndBytesThatAreNoUtf8AreEscaped) {
  const struct {
    std::string_view name;
    std::string_view shown;
  } cases[] = {
      {"/logs/過去ログ 1999 & その他.log", "/logs/過去ログ 1999 & その他.log"},
      {"a\nb.log", "a\\nb.log"},
      {"\a\b\t\n\v\f\r", "\\a\\b\\t\\n\\v\\f\\r"},
      {std::string_view("nul\0x", 5), "nul\\x00x"},
      {"esc\x1B[31m", "esc\\x1B[31m"},
      {"del\x7F", "del\\x7F"},
      // U+0085 (NEXT LINE), a control character in two bytes.
      {"next\xC2\x85line", "next\\xC2\\x85line"},
      // The first and last of the C1 controls, U+0080 and U+009F.
      {"a\xC2\x80"
       "b\xC2\x9F",
       "a\\xC2\\x80"
       "b\\xC2\\x9F"},
      {"\xC2\xA0", "\xC2\xA0"},  // U+00A0, a character like any other
      // Bytes of Shift_JIS, which are no UTF-8: "ログ".
      {"\x83\x8D\x83\x4F.log", "\\x83\\x8D\\x83O.log"},
      {"\xFF\xFE", "\\xFF\\xFE"},
      {"\xC0\xAF", "\\xC0\\xAF"},                    // an overlong "/"
      {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},           // "/" overlong in three bytes
      {"\xF0\x80\x80\xAF", "\\xF0\\x80\\x80\\xAF"},  // and in four
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"cut \xE3\x81", "cut \\xE3\\x81"},            // a character cut short
      {"\xF0\x9F\x93\x9C", "\xF0\x9F\x93\x9C"},      // U+1F4DC, four bytes
  };
  for (const auto& c : cases) EXPECT_EQ(ShownName(c.name), c.shown) << c.name;
}

TEST(ShownNameTest, ABackslashInANameIsDoubledWhereItIsNoSeparator) {
#ifdef _WIN32
  EXPECT_EQ(ShownName("C:\\ログ\\a.log"), "C:\\ログ\\a.log");
#else
  // Else "a\\n" could not be told from a newline.
  EXPECT_EQ(ShownName("a\\n.log"), "a\\\\n.log");
#endif
}

}  // namespace
}  // namespace tesvon::text
