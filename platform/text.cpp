#include "platform/text.h"

#include <array>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/cp932_system.h"
#include "platform/sjis_blocks.h"

namespace tesvon::platform {
namespace {

// Length of the UTF-8 sequence a lead byte announces, 1 for a stray byte.
std::size_t Utf8SequenceLength(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 1;
}

// Bytes of the well-formed UTF-8 character at the start of t (no overlong
// form, no surrogate, nothing above U+10FFFF), or 0.
std::size_t Utf8CharLength(std::string_view t) {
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

}  // namespace

using sjis_blocks::CountBits;
using sjis_blocks::NthBit;

namespace {

// Below a block's length, stepping from character to character costs less
// than classifying a padded copy of the bytes.
constexpr std::size_t kShortText = 64;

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
  constexpr std::size_t kWhole = 64 + Scanner::kLookahead;
  return i + kWhole <= size ? scanner.CharStarts(p + i)
                            : scanner.TailCharStarts(p + i, std::min(size - i, kWhole));
}

template <typename Rules>
std::int64_t CountIn(std::string_view t) {
  const auto* p = reinterpret_cast<const unsigned char*>(t.data());
  const std::size_t n = t.size();
  if (n < kShortText) {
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
  if (size < kShortText || n < 8) {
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

namespace {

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

// The JIS X 0208 row (1-94) of a Shift_JIS double-byte character whose
// first byte is `lead`, and its cell (1-94) from the second byte `trail`.
int JisRow(unsigned char lead, unsigned char trail) {
  const int first = lead <= 0x9F ? (lead - 0x81) * 2 + 1 : (lead - 0xC1) * 2 + 1;
  return trail >= 0x9F ? first + 1 : first;
}
int JisCell(unsigned char trail) {
  if (trail >= 0x9F) return trail - 0x9E;
  return trail - 0x40 + 1 - (trail >= 0x80 ? 1 : 0);
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  // Each run goes to the system's converter in one call.
  ForEachWellFormedRun(
      utf8, [&](std::string_view run) { AppendCp932(run, out); }, [&] { out += '?'; });
  return out;
}

std::string WellFormedUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  ForEachWellFormedRun(
      utf8, [&](std::string_view run) { out += run; }, [&] { out += '?'; });
  return out;
}

std::string Utf8ToEucJp(std::string_view utf8) {
  // Through code page 932, whose characters in rows 1-8 and 16-84 of JIS X
  // 0208 are those of EUC-JP's two-byte set, at the same row and cell;
  // its own rows (NEC's and IBM's) have no place in EUC-JP. Code page 932
  // maps a few characters to other code points than JIS does (the wave
  // dash, the full-width tilde...), as browsers read EUC-JP too.
  const std::string cp932 = Utf8ToCp932(utf8);
  std::string out;
  out.reserve(cp932.size() + cp932.size() / 2);
  for (std::size_t i = 0; i < cp932.size(); i += CharBytesAt(cp932, i)) {
    const auto b = static_cast<unsigned char>(cp932[i]);
    if (CharBytesAt(cp932, i) == 2) {
      const auto trail = static_cast<unsigned char>(cp932[i + 1]);
      const int row = JisRow(b, trail);
      if ((row >= 1 && row <= 8) || (row >= 16 && row <= 84)) {
        out += static_cast<char>(0xA0 + row);
        out += static_cast<char>(0xA0 + JisCell(trail));
      } else {
        out += '?';
      }
    } else if (b >= 0xA1 && b <= 0xDF) {
      out += '\x8E';
      out += static_cast<char>(b);
    } else if (b < 0x80) {
      out += static_cast<char>(b);
    } else {
      out += '?';
    }
  }
  return out;
}

std::string Utf8ToEncoding(std::string_view utf8, Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8:
      return WellFormedUtf8(utf8);
    case Encoding::EucJp:
      return Utf8ToEucJp(utf8);
    case Encoding::ShiftJis:
      break;
  }
  return Utf8ToCp932(utf8);
}

std::string Utf8FromEncoding(std::string_view bytes, Encoding encoding) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  if (encoding == Encoding::Utf8) {
    ForEachWellFormedRun(
        bytes, [&](std::string_view run) { out += run; }, [&] { out += kReplacement; });
    return out;
  }
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = CharBytesAt(bytes, i, encoding);
    const std::string_view character = bytes.substr(i, length);
    i += length;
    const auto b = static_cast<unsigned char>(character[0]);
    if (b < 0x80) {
      out += character[0];
      continue;
    }
    // EUC-JP goes through code page 932, which holds its half-width katakana
    // and the rows of JIS X 0208 at the same places; its JIS X 0212 set
    // (three bytes after 0x8F) has no place there.
    std::string cp932;
    if (encoding == Encoding::ShiftJis) {
      cp932 = character;
    } else if (length == 2 && b == 0x8E) {
      cp932 = character.substr(1);
    } else if (length == 2 && b >= 0xA1 && b <= 0xFE) {
      const int row = b - 0xA0;
      const int cell = static_cast<unsigned char>(character[1]) - 0xA0;
      const int lead = row <= 62 ? (row + 1) / 2 + 0x80 : (row + 1) / 2 + 0xC0;
      const int trail = row % 2 == 1 ? cell + 0x3F + (cell >= 64 ? 1 : 0) : cell + 0x9E;
      cp932 = {static_cast<char>(lead), static_cast<char>(trail)};
    }
    if (cp932.empty() || !AppendUtf8OfCp932(cp932, out)) out += kReplacement;
  }
  return out;
}

}  // namespace tesvon::platform
