/*
 * Reads and writes numbers without any locale. ScanNumber measures the "[sign]digits[.digits]"
 * prefix, and ParseScanned drops the sign and passes the rest to std::from_chars in fixed format.
 * LeadingNumber accepts any such prefix, while TextToInt16 requires the trimmed text to be the
 * whole number. RoundHalfEven rounds with floor arithmetic, so the floating-point rounding mode
 * cannot change it. FoldFullWidthNumber turns full-width forms into the ASCII bytes the scanner
 * reads.
 */
#include "text/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tesvon::text {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of "[sign]digits[.digits]" at the start of t (also "5." and ".5"),
// and whether a digit was seen.
std::size_t ScanNumber(std::string_view t, bool& sawDigit) {
  std::size_t i = 0;
  sawDigit = false;
  // A sign is taken even without digits after it; "-" alone leaves sawDigit false, so it counts as
  // no number.
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < t.size() && IsDigit(t[i])) {
    ++i;
    sawDigit = true;
  }
  if (i < t.size() && t[i] == '.') {
    std::size_t j = i + 1;
    bool fraction = false;
    while (j < t.size() && IsDigit(t[j])) {
      ++j;
      fraction = true;
    }
    // A lone point is not taken: "5." and ".5" both scan 2 bytes, "." scans 0 and "-." scans 1,
    // with sawDigit false.
    if (sawDigit || fraction) {
      i = j;
      sawDigit = true;
    }
  }
  return i;
}

// Parses a scanned number; from_chars takes no "+" and no locale.
double ParseScanned(std::string_view number) {
  bool negative = false;
  if (!number.empty() && (number[0] == '+' || number[0] == '-')) {
    negative = number[0] == '-';
    // Stripping both signs keeps one path for from_chars, which rejects "+"; "-0" comes back as
    // -0.0.
    number.remove_prefix(1);
  }
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value,
                                      std::chars_format::fixed);
  // On out_of_range, from_chars leaves value untouched, so infinity is set here; RoundHalfEven
  // then returns nullopt for it.
  if (result.ec == std::errc::result_out_of_range) value = std::numeric_limits<double>::infinity();
  return negative ? -value : value;
}

}  // namespace

double LeadingNumber(std::string_view t) {
  std::size_t i = 0;
  while (i < t.size() && IsBlank(t[i])) ++i;
  t.remove_prefix(i);
  bool sawDigit = false;
  const std::size_t length = ScanNumber(t, sawDigit);
  if (!sawDigit) return 0;
  return ParseScanned(t.substr(0, length));
}

std::optional<std::int64_t> RoundHalfEven(double x) {
  if (std::isnan(x)) return std::nullopt;
  // nearbyint follows the current rounding mode, which is to-nearest-even
  // unless someone changed it; do not rely on that.
  double r = std::floor(x);
  const double diff = x - r;
  // 2.5: floor 2, diff 0.5, 2 is even, stays 2. 3.5: r=3 is odd, becomes 4. -2.5: floor -3, fmod
  // gives -1, becomes -2.
  if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0)) r += 1;
  // 2^63 itself is excluded because int64 max is not a double; the negated test also rejects
  // infinities, and a cast outside this range would be undefined.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return std::nullopt;
  return static_cast<std::int64_t>(r);
}

std::optional<std::int16_t> RoundToInt16(double x) {
  const auto r = RoundHalfEven(x);
  if (!r || *r < std::numeric_limits<std::int16_t>::min() ||
      *r > std::numeric_limits<std::int16_t>::max())
    return std::nullopt;
  return static_cast<std::int16_t>(*r);
}

std::optional<std::int16_t> TextToInt16(std::string_view t) {
  while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
  bool sawDigit = false;
  const std::size_t length = ScanNumber(t, sawDigit);
  // "12a", "" and "+" fail here; "2.5" passes and is then rounded to 2.
  if (!sawDigit || length != t.size()) return std::nullopt;
  return RoundToInt16(ParseScanned(t));
}

std::string FoldFullWidthNumber(std::string_view utf8) {
  std::string folded;
  folded.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(utf8[i + k]); };
    if (i + 3 <= utf8.size() && byte(0) == 0xEF && byte(1) == 0xBC) {
      const unsigned char last = byte(2);
      char ascii = 0;
      // Last bytes 0x90..0x99 map in order to '0'..'9'; for example EF BC 93 becomes '3'.
      if (last >= 0x90 && last <= 0x99) ascii = static_cast<char>('0' + (last - 0x90));
      if (last == 0x8B) ascii = '+';
      if (last == 0x8D) ascii = '-';
      if (last == 0x8E) ascii = '.';
      // Any other character with the same two first bytes is not matched and is copied byte by
      // byte below.
      if (ascii != 0) {
        folded += ascii;
        i += 3;
        continue;
      }
    }
    if (i + 3 <= utf8.size() && byte(0) == 0xE3 && byte(1) == 0x80 && byte(2) == 0x80) {
      folded += ' ';
      i += 3;
      continue;
    }
    // A sequence cut short at the end fails the i + 3 test and is copied unchanged.
    folded += utf8[i++];
  }
  return folded;
}

std::string IntToText(std::int64_t v) {
  // 24 bytes exceed the 20 of "-9223372036854775808", so to_chars cannot run out of room.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, result.ptr);
}

}  // namespace tesvon::text
