#pragma once
// Runs of well-formed UTF-8: what a conversion from UTF-8 passes on whole,
// and what it replaces. Well-formed means no overlong form, no surrogate and
// nothing above U+10FFFF.

#include <cstddef>
#include <string_view>

namespace tesvon::text {

// Length of the UTF-8 sequence a lead byte announces, 1 for a stray byte.
inline std::size_t Utf8SequenceLength(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 1;
}

// Bytes of the well-formed UTF-8 character at the start of t, or 0.
// REQUIRES: t is not empty.
inline std::size_t Utf8CharLength(std::string_view t) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
  const unsigned char b = at(0);
  if (b < 0x80) return 1;
  const std::size_t length = Utf8SequenceLength(b);
  if (length == 1 || t.size() < length) return 0;
  // The second byte's range depends on the first; the rest are 0x80-0xBF.
  unsigned char low = 0x80, high = 0xBF;
  if (b == 0xE0) low = 0xA0;
  if (b == 0xED) high = 0x9F;
  if (b == 0xF0) low = 0x90;
  if (b == 0xF4) high = 0x8F;
  if (at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if ((at(i) & 0xC0) != 0x80) return 0;
  return length;
}

// Calls run(text) for each longest run of well-formed characters of `utf8`
// and bad() for what breaks a run, in order.
template <typename Run, typename Bad>
void ForEachWellFormedRun(std::string_view utf8, Run run, Bad bad) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t from = i;
    std::size_t length = 0;
    while (i < utf8.size() && (length = Utf8CharLength(utf8.substr(i))) != 0) i += length;
    if (i > from) run(utf8.substr(from, i - from));
    if (i == utf8.size()) break;
    bad();
    // A sequence ends early at the first byte that cannot continue it, so a
    // broken sequence never swallows the ASCII after it.
    const std::size_t want = Utf8SequenceLength(static_cast<unsigned char>(utf8[i]));
    std::size_t skip = 1;
    while (skip < want && i + skip < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + skip]) & 0xC0) == 0x80)
      ++skip;
    i += skip;
  }
}

}  // namespace tesvon::text
