/*
 * Table-driven tests pin down four conversions. LeadingNumber reads a signed decimal at the start
 * of a text. RoundToInt16 rounds to int16 with ties going to the even neighbour. TextToInt16
 * accepts only a text that is a whole number. IntToText writes plain decimal. Each case is checked
 * on its own, and a failure prints the input that caused it.
 */
#include "text/numbers.h"

#include <gtest/gtest.h>

#include <limits>

namespace tesvon::text {
namespace {

// Leading spaces and tabs are skipped, and a sign is read. Reading stops at the first byte that
// cannot continue a plain decimal: "1e5" gives 1, "0x1F" gives 0 and "12.5.3" gives 12.5. Text
// with no digits gives 0.
TEST(LeadingNumberTest, ReadsTheNumberAtTheStart) {
  struct Case {
    std::string_view text;
    double value;
  } cases[] = {
      {"  123", 123}, {"12.5 ", 12.5}, {"13.5 ", 13.5}, {"     ", 0}, {"abcde", 0},     {"", 0},
      {"-42x", -42},  {"+7", 7},       {" 1204", 1204}, {"1 2", 1},   {"3.", 3},        {".5", 0.5},
      {"-", 0},       {"1e5", 1},      {"\t9", 9},      {"0x1F", 0},  {"12.5.3", 12.5},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(LeadingNumber(c.text), c.value) << "\"" << c.text << "\"";
}

// The range is checked after rounding. 32767.5 rounds to the even 32768, which does not fit, so
// the result is empty. -32768.5 rounds to the even -32768, which fits. Infinity and NaN give
// empty.
TEST(RoundToInt16Test, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double x;
    std::optional<std::int16_t> expected;
  } cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-3.5, -4},
      {0.5, 0},
      {1.5, 2},
      {2.4999, 2},
      {2.5001, 3},
      {-0.4, 0},
      {32767, 32767},
      {32767.4, 32767},
      {32767.5, std::nullopt},
      {-32768, -32768},
      {-32768.5, -32768},
      {-32769, std::nullopt},
      {std::numeric_limits<double>::infinity(), std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundToInt16(c.x), c.expected) << c.x;
}

// Surrounding whitespace and a sign are accepted, and fractions round with the same half-to-even
// rule ("2.5" to 2, "3.5" to 4). Inner spaces, trailing letters, a lone sign or point, exponents
// and full-width digits are refused. A 20-digit number is refused rather than wrapped.
TEST(TextToInt16Test, AcceptsOnlyAWholeNumberText) {
  struct Case {
    std::string_view text;
    std::optional<std::int16_t> expected;
  } cases[] = {
      {"50", 50},
      {"  50  ", 50},
      {"\t7\t", 7},
      {"+12", 12},
      {"-1", -1},
      {"0", 0},
      {"2.5", 2},
      {"3.5", 4},
      {"49.6", 50},
      {"32767", 32767},
      {"-32768", -32768},
      {"32768", std::nullopt},
      {"-32769", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"5 0", std::nullopt},
      {"50abc", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"1e3", std::nullopt},
      {"\xEF\xBC\x95\xEF\xBC\x90", std::nullopt},  // full-width 50
  };
  for (const auto& c : cases) EXPECT_EQ(TextToInt16(c.text), c.expected) << "\"" << c.text << "\"";
}

TEST(IntToTextTest, WritesPlainDecimal) {
  EXPECT_EQ(IntToText(7), "7");
  EXPECT_EQ(IntToText(-1), "-1");
  EXPECT_EQ(IntToText(0), "0");
  // This value is beyond 32 bits, so it checks that the full 64-bit value is written.
  EXPECT_EQ(IntToText(1234567890123), "1234567890123");
  // This is the most negative int64, whose magnitude has no int64 of its own, and it must still
  // come out in full.
  EXPECT_EQ(IntToText(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

}  // namespace
}  // namespace tesvon::text
