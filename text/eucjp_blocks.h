#pragma once
// EUC-JP character boundaries and line ends found 64 bytes at a time, as
// text/sjis_blocks.h finds them for Shift_JIS.
//
// Characters: two bytes 0xA1-0xFE (JIS X 0208); 0x8E followed by 0xA1-0xDF
// (half-width katakana); 0x8F followed by two bytes 0xA1-0xFE (JIS X 0212);
// every other byte is a character of its own. Read from the start of a
// text, each character is the longest of these that begins where the one
// before ended.
//
// A run of bytes 0xA1-0xFE pairs off from its first byte, as Shift_JIS lead
// bytes do: the same one addition finds the pairs. 0x8E and 0x8F are never
// part of another character, so each starts one: a 0x8E that starts a pair
// begins a run of its own (the byte before it is then never a pair's first
// byte), and a 0x8F that starts a character of three takes the first pair of
// the run after it, whose first byte then starts nothing. Both depend on up
// to two bytes after them: a block is read together with the two bytes
// after it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/blocks.h"

namespace tesvon::text::eucjp_blocks {

// Bit i of each mask describes byte i of a 64-byte block.
struct BlockMasks {
  std::uint64_t high;  // 0x80-0xFF
  std::uint64_t pair;  // 0xA1-0xFE
  std::uint64_t kana;  // 0xA1-0xDF
  std::uint64_t ss2;   // 0x8E
  std::uint64_t ss3;   // 0x8F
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
// next: a pair begun in the last byte of a block, and a character of three
// begun in it.
class BlockScanner : public blocks::ScannerWalk<BlockScanner> {
 public:
  // Bytes read after a block.
  static constexpr std::size_t Lookahead = 2;

  explicit BlockScanner(Classifier classify = BestClassifier()) : classify_(classify) {}

  // The masks of the 64 bytes at p, and in `starts` the bytes that start a
  // character. REQUIRES: 64 + Lookahead readable bytes at p; blocks passed
  // in order.
  BlockMasks Scan(const unsigned char* p, std::uint64_t& starts) {
    const BlockMasks m = classify_(p);
    if ((m.high | pendingLead_ | pendingThree_) == 0) {
      starts = ~std::uint64_t{0};
      return m;
    }
    stray_ |= m.high & ~(m.pair | m.ss2 | m.ss3);
    blocks::PrefetchAhead(p);
    const std::uint8_t a = Ahead[p[64]];
    const std::uint8_t b = Ahead[p[65]];
    const auto bit = [](bool set, int at) { return static_cast<std::uint64_t>(set) << at; };
    const std::uint64_t pair1 = m.pair >> 1 | bit(a & Pair, 63);
    const std::uint64_t pair2 = m.pair >> 2 | bit(a & Pair, 62) | bit(b & Pair, 63);
    const std::uint64_t kana1 = m.kana >> 1 | bit(a & Kana, 63);
    // Half-width katakana here, and whether one starts at the next block's
    // first byte.
    const std::uint64_t kana = m.ss2 & kana1;
    const std::uint64_t kanaNext = bit((a & Ss2) && (b & Kana), 63);
    const std::uint64_t three = m.ss3 & pair1 & pair2;
    // The first bytes of pairs: a byte before a 0x8E that starts a pair is
    // never one.
    std::uint64_t lead = (m.pair & ~((kana >> 1) | kanaNext)) | kana;
    // Byte 0 may finish a pair that the previous block's last byte began.
    const std::uint64_t carried = pendingLead_ & m.pair;
    lead &= ~carried;
    const std::uint64_t leadsAtStart = blocks::PairFirstBytes(lead);
    const std::uint64_t pairStarts = leadsAtStart & (m.pair >> 1);
    pendingLead_ = leadsAtStart >> 63;
    starts = ~((pairStarts << 1) | carried | (three << 1) | pendingThree_);
    pendingThree_ = three >> 63;
    return m;
  }

  // Whether a block held a byte that is in no EUC-JP text (0x80-0x8D,
  // 0x90-0xA0, 0xFF), which every other encoding's search key holds.
  bool SawStrayBytes() const { return stray_ != 0; }

 private:
  static constexpr std::uint8_t Pair = 1, Kana = 2, Ss2 = 4;
  static constexpr std::array<std::uint8_t, 256> Ahead = [] {
    std::array<std::uint8_t, 256> classes{};
    for (int b = 0xA1; b <= 0xFE; ++b)
      classes[b] = static_cast<std::uint8_t>(Pair | (b <= 0xDF ? Kana : 0));
    classes[0x8E] = Ss2;
    return classes;
  }();

  Classifier classify_;
  std::uint64_t pendingLead_ = 0;
  std::uint64_t pendingThree_ = 0;
  std::uint64_t stray_ = 0;
};

// Bytes of the character at t[i]. REQUIRES: i < t.size().
inline std::size_t CharBytesAt(std::string_view t, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(t[i + k]); };
  const auto pair = [](unsigned char b) { return b >= 0xA1 && b <= 0xFE; };
  const std::size_t left = t.size() - i;
  const unsigned char b = at(0);
  if (pair(b)) return left >= 2 && pair(at(1)) ? 2 : 1;
  if (b == 0x8E) return left >= 2 && at(1) >= 0xA1 && at(1) <= 0xDF ? 2 : 1;
  if (b == 0x8F) return left >= 3 && pair(at(1)) && pair(at(2)) ? 3 : 1;
  return 1;
}

}  // namespace tesvon::text::eucjp_blocks
