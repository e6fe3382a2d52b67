#include "platform/text.h"

#include <array>
#include <cerrno>
#include <cstring>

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
    const std::uint64_t starts =
        i + 64 <= size ? scanner.CharStarts(p + i) : scanner.TailCharStarts(p + i, size - i);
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

std::string_view SliceChars(std::string_view t, std::int64_t start, std::int64_t n) {
  if (start < 1 || n <= 0) return {};
  const std::size_t begin = SkipChars(t, start - 1);
  const std::string_view rest = t.substr(begin);
  return rest.substr(0, SkipChars(rest, n));
}

std::string_view LeftChars(std::string_view t, std::int64_t n) { return SliceChars(t, 1, n); }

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
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    // The longest run of well-formed characters goes to the system's
    // converter in one call; what breaks the run becomes one "?".
    const std::size_t run = i;
    std::size_t length = 0;
    while (i < utf8.size() && (length = Utf8CharLength(utf8.substr(i))) != 0) i += length;
    if (i > run) AppendCp932(utf8.substr(run, i - run), out);
    if (i == utf8.size()) break;
    out += '?';
    // A sequence ends early at the first byte that cannot continue it, so a
    // broken sequence never swallows the ASCII after it.
    const std::size_t want = Utf8SequenceLength(static_cast<unsigned char>(utf8[i]));
    std::size_t skip = 1;
    while (skip < want && i + skip < utf8.size() &&
           (static_cast<unsigned char>(utf8[i + skip]) & 0xC0) == 0x80)
      ++skip;
    i += skip;
  }
  return out;
}

}  // namespace tesvon::platform
