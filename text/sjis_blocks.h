#pragma once
// Shift_JIS character boundaries and line ends found 64 bytes at a time.
// Used by the character operations and by the line reader, which counts each
// line's characters while it looks for the line's end.
//
// A block is first classified: which bytes may lead a double-byte character,
// which may trail one, which are CR or LF. That step has a version for each
// vector instruction set and is picked once for the running CPU; everything
// after it is plain integer arithmetic on the 64-bit masks.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "text/blocks.h"

namespace tesvon::text::sjis_blocks {

// Bit i of each mask describes byte i of a 64-byte block.
struct BlockMasks {
  std::uint64_t lead;   // 0x81-0x9F, 0xE0-0xFC
  std::uint64_t trail;  // 0x40-0x7E, 0x80-0xFC
  std::uint64_t ends;   // CR, LF
};

using Classifier = blocks::ClassifierOf<BlockMasks>;
using NamedClassifier = blocks::NamedClassifierOf<BlockMasks>;

// Byte by byte; runs anywhere.
BlockMasks ClassifyPortable(const unsigned char* p);

// The fastest classifier the running CPU supports, chosen on first use.
Classifier BestClassifier();

// Every classifier the running CPU supports, the portable one first; for
// tests that hold them to the same results.
std::vector<NamedClassifier> AvailableClassifiers();

// TESVON_WITH_POPCOUNT builds a function for CPUs with the POPCNT
// instruction, every call in it made part of it, so that CountBits becomes
// that one instruction there. Such a function is called only when
// HasPopcount(); a twin built as usual serves the oldest x86-64 CPUs, which
// the system still supports.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define TESVON_POPCOUNT_BUILD 1
#define TESVON_WITH_POPCOUNT __attribute__((target("popcnt"), flatten))
#endif

// Whether the running CPU has the POPCNT instruction.
bool HasPopcount();

// TESVON_WITH_PDEP builds a function for 64-bit CPUs that also have BMI2's
// PDEP instruction, with which NthBitPdep finds a set bit in two
// instructions. Such a function is called only when HasFastPdep().
#if defined(__x86_64__) && defined(__GNUC__)
#define TESVON_PDEP_BUILD 1
#define TESVON_WITH_PDEP __attribute__((target("popcnt,bmi2"), flatten))
#endif

// Whether the running CPU has POPCNT and a PDEP that is quick: the AMD
// families 15h and 17h have PDEP too, but there it takes many times as long
// as the arithmetic of NthBit below.
bool HasFastPdep();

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
#if defined(__POPCNT__)
  return std::popcount(x);
#else
  return static_cast<int>(CumulativeByteCounts(x) >> 56);
#endif
}

// SelectInByte[r][b]: the position of set bit r (0-based) of byte b, or 8
// when b has r bits or fewer.
inline constexpr auto SelectInByte = [] {
  std::array<std::array<std::uint8_t, 256>, 8> table{};
  for (int b = 0; b < 256; ++b) {
    for (auto& row : table) row[b] = 8;
    int r = 0;
    for (int i = 0; i < 8; ++i)
      if ((b >> i) & 1) table[r++][b] = static_cast<std::uint8_t>(i);
  }
  return table;
}();

// Position of set bit n (0-based) of x. REQUIRES: n < CountBits(x).
// Without branches: cutting a page's lines calls this once per piece, and a
// loop whose length depends on the bits is mispredicted most of the time.
inline int NthBit(std::uint64_t x, int n) {
  constexpr std::uint64_t Ones = 0x0101010101010101ULL;
  constexpr std::uint64_t Highs = 0x8080808080808080ULL;
  const std::uint64_t cumulative = CumulativeByteCounts(x);
  // The high bit of byte i is set when bytes 0 to i hold n set bits or fewer,
  // so that bit n lies after them. (Every byte of the subtraction stays
  // positive: 0x80 + n >= 0x80 > 64 >= any count.)
  const std::uint64_t before =
      (((Ones * static_cast<std::uint64_t>(n)) | Highs) - cumulative) & Highs;
  // Those bytes come first; their number is the byte that holds bit n.
  const int byte = static_cast<int>(((before >> 7) * Ones) >> 56);
  // The set bits of the bytes before it: byte `byte - 1` of the counts, or 0.
  const int passed = static_cast<int>(((cumulative << 8) >> (8 * byte)) & 0xFF);
  return 8 * byte + SelectInByte[static_cast<std::size_t>(n - passed)]
                                [static_cast<std::size_t>((x >> (8 * byte)) & 0xFF)];
}

#if defined(TESVON_PDEP_BUILD)
// NthBit with PDEP, which moves a lone bit n onto set bit n of x. For
// functions built with TESVON_WITH_PDEP.
__attribute__((target("bmi2"))) inline int NthBitPdep(std::uint64_t x, int n) {
  return __builtin_ctzll(__builtin_ia32_pdep_di(std::uint64_t{1} << n, x));
}
#endif

// Walks 64-byte blocks in order and keeps what crosses from one block to the
// next: a lead byte at the end of a block whose trail byte is in the next.
//
// Every lead byte is also a trail byte, so in a run of lead bytes the
// characters pair off from the run's first byte (blocks::PairFirstBytes),
// and the byte after a non-lead byte always starts a character.
class BlockScanner : public blocks::ScannerWalk<BlockScanner> {
 public:
  // Bytes read after a block: none, since a character's end never depends
  // on the bytes after it.
  static constexpr std::size_t Lookahead = 0;

  explicit BlockScanner(Classifier classify = BestClassifier()) : classify_(classify) {}

  // The masks of the 64 bytes at p, and in `starts` the bytes that start a
  // character. REQUIRES: 64 readable bytes at p; blocks passed in order.
  BlockMasks Scan(const unsigned char* p, std::uint64_t& starts) {
    BlockMasks m = classify_(p);
    if ((m.lead | pendingLead_) == 0) {
      // No lead byte: every byte is a character of its own.
      starts = ~std::uint64_t{0};
      return m;
    }
    // Byte 0 may finish a pair that the previous block's last byte began.
    const std::uint64_t carried = pendingLead_ & m.trail;
    const std::uint64_t leadsAtStart = blocks::PairFirstBytes(m.lead & ~carried);
    const std::uint64_t pairStarts = leadsAtStart & (m.trail >> 1);
    pendingLead_ = leadsAtStart >> 63;
    starts = ~((pairStarts << 1) | carried);
    return m;
  }

 private:
  Classifier classify_;
  std::uint64_t pendingLead_ = 0;
};

}  // namespace tesvon::text::sjis_blocks
