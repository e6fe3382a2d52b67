#include "platform/text.h"

#include <iconv.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tesvon::platform {
namespace {

// Length of the UTF-8 sequence a lead byte announces, 1 for a stray byte.
std::size_t Utf8SequenceLength(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 1;
}

}  // namespace

#if defined(__SSE2__)
namespace {

// Character boundaries, 64 bytes at a time. Every lead byte is also a trail
// byte, so in a run of lead bytes the characters pair off from the run's
// first byte, and the byte after a non-lead byte always starts a character.
// Which bytes of a run start a pair then follows from the parity of the
// run's start, found for all runs at once with one addition (a carry clears
// exactly the runs that start at odd positions).
constexpr std::uint64_t kEvenBits = 0x5555555555555555ULL;
constexpr std::uint64_t kOddBits = ~kEvenBits;

inline std::uint64_t InRange(__m128i v, char low, char span) {
  const __m128i shifted = _mm_sub_epi8(v, _mm_set1_epi8(low));
  const __m128i above = _mm_subs_epu8(shifted, _mm_set1_epi8(span));
  return static_cast<std::uint16_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(above, _mm_setzero_si128())));
}

// Byte i of the result holds the number of set bits in bytes 0 to i of x.
// Written out because std::popcount becomes a library call unless the build
// may assume the POPCNT instruction.
inline std::uint64_t CumulativeByteCounts(std::uint64_t x) {
  x = x - ((x >> 1) & 0x5555555555555555ULL);
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return x * 0x0101010101010101ULL;
}

inline int CountBits(std::uint64_t x) {
  return static_cast<int>(CumulativeByteCounts(x) >> 56);
}

// Position of set bit n (0-based) of x. REQUIRES: n < CountBits(x).
inline int NthBit(std::uint64_t x, int n) {
  const std::uint64_t cumulative = CumulativeByteCounts(x);
  int byte = 0;
  while (static_cast<int>((cumulative >> (8 * byte)) & 0xFF) <= n) ++byte;
  if (byte > 0) n -= static_cast<int>((cumulative >> (8 * (byte - 1))) & 0xFF);
  std::uint64_t bits = (x >> (8 * byte)) & 0xFF;
  for (; n > 0; --n) bits &= bits - 1;
  return 8 * byte + std::countr_zero(bits);
}

// Walks 64-byte blocks and keeps what crosses from one block to the next.
class BlockScanner {
 public:
  // Bit i set where byte i of the block starts a character. REQUIRES: 64
  // readable bytes at p.
  std::uint64_t CharStarts(const unsigned char* p) {
    std::uint64_t lead = 0;
    std::uint64_t trail = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i v =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
      lead |= (InRange(v, char(0x81), 0x9F - 0x81) |
               InRange(v, char(0xE0), 0xFC - 0xE0))
              << (16 * part);
      trail |= (InRange(v, 0x40, 0x7E - 0x40) |
                InRange(v, char(0x80), 0xFC - 0x80))
               << (16 * part);
    }
    // Byte 0 may finish a pair that the previous block's last byte began.
    const std::uint64_t carried = pendingLead_ & trail;
    lead &= ~carried;
    const std::uint64_t runStarts = lead & ~(lead << 1);
    const std::uint64_t oddRuns = lead & ~(lead + (runStarts & kOddBits));
    const std::uint64_t leadsAtStart =
        (oddRuns & kOddBits) | (lead & ~oddRuns & kEvenBits);
    const std::uint64_t pairStarts = leadsAtStart & (trail >> 1);
    pendingLead_ = leadsAtStart >> 63;
    return ~((pairStarts << 1) | carried);
  }

  // CharStarts of the last `size` (< 64) bytes, padded with NUL bytes, which
  // neither lead nor trail; bits from `size` on are clear.
  std::uint64_t TailCharStarts(const unsigned char* p, std::size_t size) {
    alignas(16) unsigned char block[64] = {};
    std::memcpy(block, p, size);
    return CharStarts(block) & ((std::uint64_t{1} << size) - 1);
  }

 private:
  std::uint64_t pendingLead_ = 0;
};

}  // namespace

std::int64_t CharCount(std::string_view t) {
  const auto* p = reinterpret_cast<const unsigned char*>(t.data());
  const std::size_t n = t.size();
  BlockScanner scanner;
  std::int64_t count = 0;
  std::size_t i = 0;
  for (; i + 64 <= n; i += 64) count += CountBits(scanner.CharStarts(p + i));
  if (i < n) count += CountBits(scanner.TailCharStarts(p + i, n - i));
  return count;
}

std::size_t SkipChars(std::string_view t, std::int64_t n) {
  if (n <= 0) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(t.data());
  const std::size_t size = t.size();
  BlockScanner scanner;
  for (std::size_t i = 0; i < size; i += 64) {
    const std::uint64_t starts = i + 64 <= size
                                     ? scanner.CharStarts(p + i)
                                     : scanner.TailCharStarts(p + i, size - i);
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

#else

std::int64_t CharCount(std::string_view t) {
  std::int64_t count = 0;
  for (std::size_t i = 0; i < t.size(); i += CharBytesAt(t, i)) ++count;
  return count;
}

std::size_t SkipChars(std::string_view t, std::int64_t n) {
  std::size_t i = 0;
  for (; n > 0 && i < t.size(); --n) i += CharBytesAt(t, i);
  return i;
}

#endif

std::string_view SliceChars(std::string_view t, std::int64_t start,
                            std::int64_t n) {
  if (start < 1 || n <= 0) return {};
  const std::size_t begin = SkipChars(t, start - 1);
  const std::string_view rest = t.substr(begin);
  return rest.substr(0, SkipChars(rest, n));
}

std::string_view LeftChars(std::string_view t, std::int64_t n) {
  return SliceChars(t, 1, n);
}

std::int64_t FindText(std::string_view t, std::string_view key) {
  if (key.empty() || key.size() > t.size()) return 0;
  const std::size_t last = t.size() - key.size();
  std::size_t i = 0;
  std::int64_t position = 1;
  while (i <= last) {
    if (t[i] == key[0] && std::memcmp(t.data() + i, key.data(), key.size()) == 0) {
      // The match must also end on a boundary of t, or it would take half of
      // a double-byte character.
      const std::size_t end = i + key.size();
      std::size_t j = i;
      while (j < end) j += CharBytesAt(t, j);
      if (j == end) return position;
    }
    i += CharBytesAt(t, i);
    ++position;
  }
  return 0;
}

std::string Utf8ToCp932(std::string_view utf8) {
  std::string out;
  if (utf8.empty()) return out;
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // No converter: keep ASCII, mark everything else as unrepresentable.
    for (const char c : utf8) {
      const auto b = static_cast<unsigned char>(c);
      if (b < 0x80) out += c;
      else if ((b & 0xC0) != 0x80) out += '?';
    }
    return out;
  }
  out.resize(utf8.size() * 2 + 16);
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  std::size_t used = 0;
  while (inLeft > 0) {
    char* dst = out.data() + used;
    std::size_t outLeft = out.size() - used;
    const std::size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    used = out.size() - outLeft;
    if (rc != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ (not UTF-8, or not in code page 932) or EINVAL (cut short at
    // the end): replace one character and go on after it.
    if (out.size() - used < 1) out.resize(out.size() * 2);
    out[used++] = '?';
    // A sequence ends early at the first byte that cannot continue it, so a
    // broken sequence never swallows the ASCII after it.
    const std::size_t want = Utf8SequenceLength(static_cast<unsigned char>(*in));
    std::size_t skip = 1;
    while (skip < want && skip < inLeft &&
           (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80)
      ++skip;
    in += skip;
    inLeft -= skip;
  }
  iconv_close(cd);
  out.resize(used);
  return out;
}

}  // namespace tesvon::platform
