#include "text/text.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/sjis_blocks.h"
#include "text/well_formed_utf8.h"

namespace tesvon::text {
using sjis_blocks::CountBits;
using sjis_blocks::NthBit;

namespace {

// Below a block's length, stepping from character to character costs less
// than classifying a padded copy of the bytes.
constexpr std::size_t ShortText = 64;

// The character rules of one encoding: its block scanner and its step from
// one character to the next.
struct ShiftJisRules {
  using Scanner = sjis_blocks::BlockScanner;
  static std::size_t Step(std::string_view t, std::size_t i) { return CharBytesAt(t, i); }
};
struct Utf8Rules {
  using Scanner = utf8_blocks::BlockScanner;
  static std::size_t Step(std::string_view t, std::size_t i) {
    return utf8_blocks::CharBytesAt(t, i);
  }
};
struct EucJpRules {
  using Scanner = eucjp_blocks::BlockScanner;
  static std::size_t Step(std::string_view t, std::size_t i) {
    return eucjp_blocks::CharBytesAt(t, i);
  }
};

// Calls work(Rules{}) with the rules of `encoding`.
template <typename Work>
decltype(auto) WithRules(Encoding encoding, Work work) {
  switch (encoding) {
    case Encoding::Utf8:
      return work(Utf8Rules{});
    case Encoding::EucJp:
      return work(EucJpRules{});
    case Encoding::ShiftJis:
      break;
  }
  return work(ShiftJisRules{});
}

// The character starts of the block at p + i of a text of `size` bytes: a
// block is read together with the bytes after it that its characters depend
// on, and near the end from a padded copy.
template <typename Scanner>
std::uint64_t StartsAt(Scanner& scanner, const unsigned char* p, std::size_t i, std::size_t size) {
  constexpr std::size_t Whole = 64 + Scanner::Lookahead;
  return i + Whole <= size ? scanner.CharStarts(p + i)
                           : scanner.TailCharStarts(p + i, std::min(size - i, Whole));
}

template <typename Rules>
std::int64_t CountIn(std::string_view t) {
  const auto* p = reinterpret_cast<const unsigned char*>(t.data());
  const std::size_t n = t.size();
  if (n < ShortText) {
    std::int64_t count = 0;
    for (std::size_t i = 0; i < n; i += Rules::Step(t, i)) ++count;
    return count;
  }
  typename Rules::Scanner scanner;
  std::int64_t count = 0;
  for (std::size_t i = 0; i < n; i += 64) count += CountBits(StartsAt(scanner, p, i, n));
  return count;
}

template <typename Rules>
std::size_t SkipIn(std::string_view t, std::int64_t n) {
  if (n <= 0) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(t.data());
  const std::size_t size = t.size();
  if (size < ShortText || n < 8) {
    std::size_t i = 0;
    for (; n > 0 && i < size; --n) i += Rules::Step(t, i);
    return i;
  }
  typename Rules::Scanner scanner;
  for (std::size_t i = 0; i < size; i += 64) {
    const std::uint64_t starts = StartsAt(scanner, p, i, size);
    const int here = CountBits(starts);
    if (n >= here) {
      n -= here;
      continue;
    }
    // Character n of this block (0-based) is the one to stop at.
    return i + static_cast<std::size_t>(NthBit(starts, static_cast<int>(n)));
  }
  return size;
}

template <typename Rules>
std::int64_t FindIn(std::string_view t, std::string_view key) {
  if (key.empty() || key.size() > t.size()) return 0;
  const std::size_t last = t.size() - key.size();
  std::size_t i = 0;
  std::int64_t position = 1;
  while (i <= last) {
    if (t[i] == key[0] && std::memcmp(t.data() + i, key.data(), key.size()) == 0) {
      // The match must also end on a boundary of t, or it would take part
      // of a character.
      const std::size_t end = i + key.size();
      std::size_t j = i;
      while (j < end) j += Rules::Step(t, j);
      if (j == end) return position;
    }
    i += Rules::Step(t, i);
    ++position;
  }
  return 0;
}

}  // namespace

bool HoldsBytes(std::string_view t, std::string_view bytes) {
  if (bytes.empty()) return true;
  if (bytes.size() > t.size()) return false;
  const std::size_t n = bytes.size();
  const std::size_t last = t.size() - n;  // the last place a match may start
  std::size_t i = 0;
#if defined(__SSE2__)
  // Sixteen places at a time are kept only where both the first and the
  // last byte match, which in text of another encoding is almost nowhere.
  const __m128i first = _mm_set1_epi8(bytes.front());
  const __m128i lastByte = _mm_set1_epi8(bytes.back());
  for (; i + 16 <= last + 1; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.data() + i + n - 1));
    auto hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, lastByte))));
    for (; hits != 0; hits &= hits - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(hits));
      if (std::memcmp(t.data() + at, bytes.data(), n) == 0) return true;
    }
  }
#endif
  for (; i <= last; ++i)
    if (t[i] == bytes.front() && std::memcmp(t.data() + i, bytes.data(), n) == 0) return true;
  return false;
}

std::int64_t CharCount(std::string_view t, Encoding encoding) {
  return WithRules(encoding, [&](auto rules) { return CountIn<decltype(rules)>(t); });
}

std::size_t SkipChars(std::string_view t, std::int64_t n, Encoding encoding) {
  return WithRules(encoding, [&](auto rules) { return SkipIn<decltype(rules)>(t, n); });
}

std::string_view SliceChars(std::string_view t, std::int64_t start, std::int64_t n,
                            Encoding encoding) {
  if (start < 1 || n <= 0) return {};
  const std::size_t begin = SkipChars(t, start - 1, encoding);
  const std::string_view rest = t.substr(begin);
  return rest.substr(0, SkipChars(rest, n, encoding));
}

std::string_view LeftChars(std::string_view t, std::int64_t n, Encoding encoding) {
  return SliceChars(t, 1, n, encoding);
}

std::int64_t FindText(std::string_view t, std::string_view key, Encoding encoding) {
  return WithRules(encoding, [&](auto rules) { return FindIn<decltype(rules)>(t, key); });
}

std::string WellFormedUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  ForEachWellFormedRun(
      utf8, [&](std::string_view run) { out += run; }, [&] { out += '?'; });
  return out;
}

}  // namespace tesvon::text
