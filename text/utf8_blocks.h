#pragma once
// UTF-8 character boundaries and line ends found 64 bytes at a time, as
// text/sjis_blocks.h finds them for Shift_JIS.
//
// A well-formed sequence (Unicode's table: no overlong form, no surrogate,
// nothing past U+10FFFF) is one character; every other byte is a character
// of its own. No sequence holds a lead byte after its first byte, so every
// byte that is no continuation byte (0x80-0xBF) starts a character, and a
// continuation byte starts one unless the well-formed sequence of the lead
// byte before it reaches it. Whether a sequence is well-formed depends on up
// to three bytes after its lead: a block is read together with the three
// bytes after it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/blocks.h"

namespace tesvon::text::utf8_blocks {

// Bit i of each mask describes byte i of a 64-byte block.
struct BlockMasks {
  std::uint64_t high;    // 0x80-0xFF
  std::uint64_t cont;    // 0x80-0xBF
  std::uint64_t upTo9F;  // 0x80-0x9F
  std::uint64_t upTo8F;  // 0x80-0x8F
  std::uint64_t lead2;   // 0xC2-0xDF
  std::uint64_t lead3;   // 0xE0-0xEF
  std::uint64_t lead4;   // 0xF0-0xF4
  std::uint64_t e0, ed, f0, f4;
  std::uint64_t ends;  // CR, LF
};

using Classifier = blocks::ClassifierOf<BlockMasks>;
using NamedClassifier = blocks::NamedClassifierOf<BlockMasks>;

// Byte by byte; runs anywhere.
BlockMasks ClassifyPortable(const unsigned char* p);

// The fastest classifier the running CPU supports, chosen on first use.
Classifier BestClassifier();

// Every classifier the running CPU supports, the portable one first.
std::vector<NamedClassifier> AvailableClassifiers();

// Walks 64-byte blocks in order and keeps what crosses from one block to the
// next: the bytes at the start of a block that a sequence of the block
// before reaches.
class BlockScanner : public blocks::ScannerWalk<BlockScanner> {
 public:
  // Bytes read after a block.
  static constexpr std::size_t Lookahead = 3;

  explicit BlockScanner(Classifier classify = BestClassifier()) : classify_(classify) {}

  // The masks of the 64 bytes at p, and in `starts` the bytes that start a
  // character. REQUIRES: 64 + Lookahead readable bytes at p; blocks passed
  // in order.
  BlockMasks Scan(const unsigned char* p, std::uint64_t& starts) {
    const BlockMasks m = classify_(p);
    if ((m.high | carried_) == 0) {
      // ASCII only: every byte is a character of its own.
      starts = ~std::uint64_t{0};
      return m;
    }
    stray_ |= m.high & ~(m.cont | m.lead2 | m.lead3 | m.lead4);
    blocks::PrefetchAhead(p);
    // What the following bytes are, as the masks would give them for the
    // bytes after byte i: cont1 for byte i + 1, and so on.
    const std::uint8_t a = Ahead[p[64]];
    const std::uint8_t b = Ahead[p[65]];
    const auto bit = [](std::uint8_t classes, std::uint8_t which, int at) {
      return static_cast<std::uint64_t>((classes & which) != 0) << at;
    };
    const std::uint64_t cont1 = m.cont >> 1 | bit(a, Cont, 63);
    const std::uint64_t cont2 = m.cont >> 2 | bit(a, Cont, 62) | bit(b, Cont, 63);
    if ((m.lead4 | m.e0 | m.ed) == 0) {
      // Japanese text: no four-byte sequence, and no three-byte one whose
      // second byte has a range of its own.
      const std::uint64_t two = m.lead2 & cont1;
      const std::uint64_t three = m.lead3 & cont1 & cont2;
      starts = ~(((two | three) << 1) | (three << 2) | carried_);
      carried_ = ((two | three) >> 63) | (three >> 62);
      return m;
    }
    const std::uint8_t c = Ahead[p[66]];
    const std::uint64_t cont3 =
        m.cont >> 3 | bit(a, Cont, 61) | bit(b, Cont, 62) | bit(c, Cont, 63);
    const std::uint64_t upTo9F1 = m.upTo9F >> 1 | bit(a, UpTo9F, 63);
    const std::uint64_t upTo8F1 = m.upTo8F >> 1 | bit(a, UpTo8F, 63);
    // The second byte's range depends on the first: after E0 only A0-BF
    // (no overlong form), after ED only 80-9F (no surrogate), after F0 only
    // 90-BF, after F4 only 80-8F (nothing past U+10FFFF).
    const std::uint64_t two = m.lead2 & cont1;
    const std::uint64_t three = m.lead3 & cont1 & cont2 & ~(m.e0 & upTo9F1) & ~(m.ed & ~upTo9F1);
    const std::uint64_t four =
        m.lead4 & cont1 & cont2 & cont3 & ~(m.f0 & upTo8F1) & ~(m.f4 & ~upTo8F1);
    const std::uint64_t any = two | three | four;
    const std::uint64_t longer = three | four;
    starts = ~((any << 1) | (longer << 2) | (four << 3) | carried_);
    carried_ = (any >> 63) | (longer >> 62) | (four >> 61);
    return m;
  }

  // Whether a block held a byte that is in no UTF-8 text (0xC0, 0xC1,
  // 0xF5-0xFF), which every other encoding's search key holds.
  bool SawStrayBytes() const { return stray_ != 0; }

 private:
  static constexpr std::uint8_t Cont = 1, UpTo9F = 2, UpTo8F = 4;
  static constexpr std::array<std::uint8_t, 256> Ahead = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int b = 0x80; b <= 0xBF; ++b)
      classes[b] =
          static_cast<std::uint8_t>(Cont | (b <= 0x9F ? UpTo9F : 0) | (b <= 0x8F ? UpTo8F : 0));
    return classes;
  }();

  Classifier classify_;
  std::uint64_t carried_ = 0;
  std::uint64_t stray_ = 0;
};

// Bytes of the well-formed sequence at t[i], or 1 for a byte that starts
// none. REQUIRES: i < t.size().
inline std::size_t CharBytesAt(std::string_view t, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(t[i + k]); };
  const unsigned char b = at(0);
  if (b < 0xC2 || b > 0xF4) return 1;
  const std::size_t length = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  if (t.size() - i < length) return 1;
  unsigned char low = 0x80, high = 0xBF;
  if (b == 0xE0) low = 0xA0;
  if (b == 0xED) high = 0x9F;
  if (b == 0xF0) low = 0x90;
  if (b == 0xF4) high = 0x8F;
  if (at(1) < low || at(1) > high) return 1;
  for (std::size_t k = 2; k < length; ++k)
    if (at(k) < 0x80 || at(k) > 0xBF) return 1;
  return length;
}

}  // namespace tesvon::text::utf8_blocks
