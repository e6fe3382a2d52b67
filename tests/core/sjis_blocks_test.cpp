/*
 * The 64-byte block scanner is checked against a plain byte-by-byte walk over Shift_JIS bytes.
 * WalkStarts gives the reference character starts. TrickyBytes draws random bytes from a small
 * alphabet, so lead bytes, trail bytes, line ends and their runs are frequent. Every classifier
 * from AvailableClassifiers, and each bit-select routine the CPU can run, must agree with the
 * walk. They must match on starts, line-end, lead and trail masks, bit selection and bit counts,
 * and on CharCount, SkipChars and ForEachPiece for every length below 300.
 */
#include "text/sjis_blocks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "text/text.h"

namespace tesvon::text::sjis_blocks {
namespace {

// Character starts by the plain byte-by-byte rule.
std::vector<bool> WalkStarts(const std::string& bytes) {
  std::vector<bool> starts(bytes.size(), false);
  // Each step moves on by the character length at i, so only positions the walk reaches are
  // marked. This relies on CharBytesAt returning at least 1, or the loop would not advance.
  for (std::size_t i = 0; i < bytes.size(); i += CharBytesAt(bytes, i)) starts[i] = true;
  return starts;
}

// Bytes where the tricky cases are frequent: runs of lead bytes of every
// length, lead bytes before CR, LF and non-trail bytes, and block edges.
std::string TrickyBytes(std::mt19937& random, std::size_t size) {
  static const unsigned char kAlphabet[] = {0x81, 0x82, 0x9F, 0xE0, 0xFC, 0xFD, 0x80,
                                            0xA0, 0xDF, 0x40, 0x7E, 0x7F, 0x3F, '\r',
                                            '\n', 'a',  0x00, 0x5C, 0xFF, 0x95};
  std::string bytes(size, '\0');
  // Each byte is picked by random() modulo the alphabet's size, so one fixed seed repeats the same
  // bytes on every run.
  for (auto& b : bytes) b = static_cast<char>(kAlphabet[random() % sizeof kAlphabet]);
  return bytes;
}

using Select = int (*)(std::uint64_t, int);

#if defined(TESVON_PDEP_BUILD)
// Built for BMI2 so that PDEP's way is held to the same results; called only
// where the CPU has it, fast or not.
__attribute__((target("bmi2"))) int PdepNthBit(std::uint64_t x, int n) { return NthBitPdep(x, n); }
#endif

// Every way of finding a set bit that the running CPU can use.
std::vector<std::pair<std::string, Select>> AvailableSelects() {
  // The arithmetic NthBit is always listed. PDEP is added only when the CPU reports BMI2 at run
  // time, after __builtin_cpu_init has read the CPU's features.
  std::vector<std::pair<std::string, Select>> all{{"arithmetic", NthBit}};
#if defined(TESVON_PDEP_BUILD)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("bmi2")) all.emplace_back("pdep", PdepNthBit);
#endif
  return all;
}

TEST(SjisBlocksTest, EveryClassifierFindsTheSameBoundariesAsAWalk) {
  std::mt19937 random(12345);
  const auto classifiers = AvailableClassifiers();
  ASSERT_FALSE(classifiers.empty());
  for (int round = 0; round < 300; ++round) {
    // The sizes cycle through 64 to 320 in steps of 64, so every block is full.
    const std::string bytes = TrickyBytes(random, 64 * (1 + round % 5));
    const std::vector<bool> want = WalkStarts(bytes);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (const auto& [name, classify] : classifiers) {
      // One scanner scans the consecutive blocks of a text. Starts just after a block edge must
      // still match the walk, even where a character crosses the edge.
      BlockScanner scanner(classify);
      for (std::size_t block = 0; block < bytes.size(); block += 64) {
        std::uint64_t starts;
        const BlockMasks masks = scanner.Scan(p + block, starts);
        for (int i = 0; i < 64; ++i) {
          const unsigned char b = p[block + i];
          ASSERT_EQ((starts >> i) & 1, want[block + i] ? 1u : 0u)
              << name << " round " << round << " byte " << block + i;
          // The ends mask marks CR and LF bytes and no others.
          ASSERT_EQ((masks.ends >> i) & 1, (b == '\r' || b == '\n') ? 1u : 0u) << name;
          ASSERT_EQ((masks.lead >> i) & 1, IsLeadByte(b) ? 1u : 0u) << name;
          ASSERT_EQ((masks.trail >> i) & 1, IsTrailByte(b) ? 1u : 0u) << name;
        }
      }
    }
  }
}

// For each word, select(word, n) must give the bit position of the n-th set bit, counted from 0 at
// the lowest bit. For 0x5555555555555555, n = 3 gives position 6. CountBits must equal the number
// of set bits found.
TEST(SjisBlocksTest, NthBitFindsEverySetBitOfAWord) {
  std::mt19937_64 random(2024);
  std::vector<std::uint64_t> words = {~std::uint64_t{0},     0x8000000000000001ULL,
                                      0x5555555555555555ULL, 0xFF000000000000FFULL,
                                      0x0000000100000000ULL, 0x8000000000000000ULL};
  for (int i = 0; i < 64; ++i) words.push_back(std::uint64_t{1} << i);
  for (int i = 0; i < 2000; ++i) {
    // Dense, sparse and byte-clustered words.
    const std::uint64_t a = random(), b = random(), c = random();
    // a & b & c sets each bit with a chance of one in eight. The mask keeps random bits in only
    // three of the eight bytes.
    words.push_back(i % 3 == 0 ? a : i % 3 == 1 ? a & b & c : a & 0xFF00FF0000FF0000ULL);
  }
  for (const auto& [name, select] : AvailableSelects()) {
    for (const std::uint64_t word : words) {
      int n = 0;
      for (int position = 0; position < 64; ++position) {
        if ((word >> position & 1) == 0) continue;
        ASSERT_EQ(select(word, n), position)
            << name << " " << std::hex << word << std::dec << " bit " << n;
        ++n;
      }
      ASSERT_EQ(CountBits(word), n) << std::hex << word;
    }
  }
}

TEST(SjisBlocksTest, CharCountSkipCharsAndPiecesAgreeWithAWalkAtEveryLength) {
  std::mt19937 random(777);
  for (std::size_t size = 0; size < 300; ++size) {
    const std::string bytes = TrickyBytes(random, size);
    const std::vector<bool> starts = WalkStarts(bytes);
    std::int64_t chars = 0;
    for (bool s : starts) chars += s;
    ASSERT_EQ(CharCount(bytes), chars) << size;
    std::int64_t n = 0;
    // i runs up to and including the size, so asking for the total number of characters must give
    // the full length. The n-th start must be where SkipChars lands after n characters.
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
      if (i == bytes.size() || starts[i]) {
        ASSERT_EQ(SkipChars(bytes, n), i) << "size " << size << " n " << n;
        ++n;
      }
    }
    // Asking for more characters than the text holds stops at its end.
    ASSERT_EQ(SkipChars(bytes, n + 5), bytes.size());

    // The widths include 1, 64 and 65, so pieces at, under and just over one block are covered.
    // want is built by cutting width characters at a time with SkipChars. ForEachPiece, given the
    // character count, must give the same pieces.
    for (std::int64_t width : {1, 2, 3, 7, 31, 50, 64, 65, 200}) {
      std::vector<std::string> want;
      for (std::string_view rest = bytes; !rest.empty();) {
        const std::size_t cut = SkipChars(rest, width);
        want.emplace_back(rest.substr(0, cut));
        rest.remove_prefix(cut);
      }
      std::vector<std::string> got;
      ForEachPiece(bytes, width, chars, [&](std::string_view piece) { got.emplace_back(piece); });
      ASSERT_EQ(got, want) << "size " << size << " width " << width;
#if defined(TESVON_PDEP_BUILD)
      // The PDEP path is checked only when the running CPU supports BMI2.
      if (AvailableSelects().size() > 1) {
        got.clear();
        ForEachPiece<PdepNthBit>(bytes, width, chars,
                                 [&](std::string_view piece) { got.emplace_back(piece); });
        ASSERT_EQ(got, want) << "pdep, size " << size << " width " << width;
      }
#endif
    }
  }
}

}  // namespace
}  // namespace tesvon::text::sjis_blocks
