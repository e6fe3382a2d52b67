#include "export/html_text.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace tesvon::exporting {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

// High bit set in the bytes of x equal to c. Bytes above the first match may
// be flagged falsely (a borrow runs on), but the lowest flagged byte is
// always a true match, which is all the search needs.
constexpr std::uint64_t BytesEqual(std::uint64_t x, unsigned char c) {
  const std::uint64_t y = x ^ (kOnes * c);
  return (y - kOnes) & ~y & kHighs;
}

}  // namespace

std::size_t FindMarkupCharacter(std::string_view t) {
  // Body lines are most of a page and rarely hold markup: test eight bytes
  // at a time and look closer only at a word that holds one of the three.
  const char* p = t.data();
  const std::size_t n = t.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if constexpr (std::endian::native == std::endian::big)
      word = __builtin_bswap64(word);
    const std::uint64_t hits =
        BytesEqual(word, '&') | BytesEqual(word, '<') | BytesEqual(word, '>');
    if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits) / 8);
  }
  for (; i < n; ++i) {
    if (p[i] == '&' || p[i] == '<' || p[i] == '>') return i;
  }
  return n;
}

}  // namespace tesvon::exporting
