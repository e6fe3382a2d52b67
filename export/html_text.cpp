#include "export/html_text.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/text.h"
#include "text/well_formed_utf8.h"

namespace tesvon::exporting {
namespace {

constexpr std::uint64_t Ones = 0x0101010101010101ULL;
constexpr std::uint64_t Highs = 0x8080808080808080ULL;

// High bit set in the bytes of x equal to c. Bytes above the first match may
// be flagged falsely (a borrow runs on), but the lowest flagged byte is
// always a true match, which is all the search needs.
constexpr std::uint64_t BytesEqual(std::uint64_t x, unsigned char c) {
  const std::uint64_t y = x ^ (Ones * c);
  return (y - Ones) & ~y & Highs;
}

#if defined(__SSE2__)
// Bit i set where byte i of v is "&", "<" or ">".
inline unsigned MarkupBits(__m128i v) {
  const __m128i hit = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
      _mm_cmpeq_epi8(v, _mm_set1_epi8('>')));
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}
#endif

// The code point of a well-formed UTF-8 character.
char32_t CodePoint(std::string_view character) {
  const auto b = [&](std::size_t i) { return static_cast<char32_t>(character[i]) & 0xFF; };
  switch (character.size()) {
    case 2:
      return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    case 3:
      return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    case 4:
      return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    default:
      return b(0);
  }
}

// What HTML lets no text hold: the controls but for the blanks (tab, line
// feed, form feed, carriage return), NUL among them, and the noncharacters.
// A parser reports each one, and a NUL does not even reach the reader.
bool IsForbiddenInHtml(char32_t c) {
  if (c < 0x20) return c != '\t' && c != '\n' && c != '\f' && c != '\r';
  if (c >= 0x7F && c <= 0x9F) return true;
  return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

}  // namespace

std::size_t FindMarkupCharacter(std::string_view t) {
  // Body lines are most of a page and rarely hold markup: test many bytes
  // at a time and look closer only where one of the three is.
  const char* p = t.data();
  const std::size_t n = t.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Every x86-64 CPU has SSE2: sixteen bytes per step.
  for (; i + 16 <= n; i += 16) {
    const unsigned mask = MarkupBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (mask != 0) return i + static_cast<std::size_t>(std::countr_zero(mask));
  }
  if (i < n && n >= 16) {
    // The last bytes: one more load that ends at the text's end, overlapping
    // bytes already tested, whose bits are dropped.
    const std::size_t start = n - 16;
    const unsigned mask = MarkupBits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + start))) &
                          (0xFFFFu << (i - start));
    return mask != 0 ? start + static_cast<std::size_t>(std::countr_zero(mask)) : n;
  }
#endif
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    const std::uint64_t hits =
        BytesEqual(word, '&') | BytesEqual(word, '<') | BytesEqual(word, '>');
    if (hits != 0) return i + static_cast<std::size_t>(std::countr_zero(hits) / 8);
  }
  for (; i < n; ++i) {
    if (p[i] == '&' || p[i] == '<' || p[i] == '>') return i;
  }
  return n;
}

char* EscapeLogTextInto(char* out, std::string_view t) {
  const char* p = t.data();
  const std::size_t n = t.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Bytes are stored sixteen at a time, markup or not: where a markup
  // character is, the output goes on from it with its entity, over the
  // bytes stored after it. The last step loads bytes past the end of t, but
  // never keeps them.
  // Every entity is copied as 8 bytes, which the room leaves to spare.
  static constexpr char Padded[3][8] = {"&amp;", "&lt;", "&gt;"};
  const auto entity = [&](std::size_t at) {
    const char c = p[at];
    std::memcpy(out, Padded[c == '&' ? 0 : c == '<' ? 1 : 2], 8);
    out += MarkupEntity(c).size();
  };
  for (;;) {
    while (i + 32 <= n) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), b);
      const unsigned mask = MarkupBits(a) | MarkupBits(b) << 16;
      if (mask == 0) {
        out += 32;
        i += 32;
        continue;
      }
      const auto at = static_cast<std::size_t>(std::countr_zero(mask));
      out += at;
      entity(i + at);
      i += at + 1;
    }
    if (i >= n) return out;
    // Fewer than 32 bytes are left.
    const std::size_t left = n - i;
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), b);
    const unsigned mask = (MarkupBits(a) | MarkupBits(b) << 16) & ((1u << left) - 1);
    if (mask == 0) return out + left;
    const auto at = static_cast<std::size_t>(std::countr_zero(mask));
    out += at;
    entity(i + at);
    i += at + 1;
  }
#else
  for (; i < n; ++i) {
    const char c = p[i];
    if (c == '&' || c == '<' || c == '>') {
      const std::string_view entity = MarkupEntity(c);
      std::memcpy(out, entity.data(), entity.size());
      out += entity.size();
    } else {
      *out++ = c;
    }
  }
  return out;
#endif
}

std::uint64_t EscapeGrowth(std::string_view t) {
  const char* p = t.data();
  const std::size_t n = t.size();
  std::uint64_t growth = 0;
  std::size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
  // Sixteen bytes per step, counted in byte lanes: an "&" adds 4, a "<" or
  // ">" 3. A lane gains at most 4 a step, so the lanes are summed up every
  // 63 steps, before one could pass 255.
  const __m128i amp = _mm_set1_epi8('&');
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i gt = _mm_set1_epi8('>');
  const __m128i four = _mm_set1_epi8(4);
  const __m128i three = _mm_set1_epi8(3);
  while (i + 16 <= n) {
    __m128i lanes = _mm_setzero_si128();
    for (int step = 0; step < 63 && i + 16 <= n; ++step, i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      lanes = _mm_add_epi8(lanes, _mm_and_si128(_mm_cmpeq_epi8(v, amp), four));
      lanes = _mm_add_epi8(
          lanes, _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt)), three));
    }
    const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    growth += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
              static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
#endif
  for (; i < n; ++i) growth += p[i] == '&' ? 4 : (p[i] == '<' || p[i] == '>') ? 3 : 0;
  return growth;
}

std::string EscapeHtml(std::string_view text) {
  static constexpr std::string_view Replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  const auto appendRun = [&](std::string_view run) {
    for (std::size_t i = 0; i < run.size();) {
      const std::size_t length = text::Utf8CharLength(run.substr(i));
      const std::string_view character = run.substr(i, length);
      i += length;
      if (length > 1) {
        if (IsForbiddenInHtml(CodePoint(character)))
          out += Replacement;
        else
          out += character;
        continue;
      }
      switch (const char c = character[0]) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&#39;";
          break;
        default:
          if (IsForbiddenInHtml(static_cast<unsigned char>(c)))
            out += Replacement;
          else
            out += c;
      }
    }
  };
  text::ForEachWellFormedRun(text, appendRun, [&] { out += Replacement; });
  return out;
}

}  // namespace tesvon::exporting
