#include "platform/text.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstring>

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

}  // namespace

using sjis_blocks::BlockScanner;
using sjis_blocks::CountBits;
using sjis_blocks::NthBit;

// Below a block's length, stepping from character to character costs less
// than classifying a padded copy of the bytes.
constexpr std::size_t kShortText = 64;

std::int64_t CharCount(std::string_view t) {
  const auto* p = reinterpret_cast<const unsigned char*>(t.data());
  const std::size_t n = t.size();
  if (n < kShortText) {
    std::int64_t count = 0;
    for (std::size_t i = 0; i < n; i += CharBytesAt(t, i)) ++count;
    return count;
  }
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
  if (size < kShortText || n < 8) {
    std::size_t i = 0;
    for (; n > 0 && i < size; --n) i += CharBytesAt(t, i);
    return i;
  }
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
