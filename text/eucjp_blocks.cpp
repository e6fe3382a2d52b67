/*
 * Sorts each of 64 EUC-JP bytes into the BlockMasks that BlockScanner reads, with one classifier
 * per instruction set; each gives the same masks for the same bytes. The portable one tests byte
 * by byte. The SSE2 and AVX2 ones compare 16 or 32 bytes at a time with signed comparisons, gather
 * one mask per bound in Parts, and join them in FromParts. The AVX-512 one builds each mask at
 * once with unsigned range tests. Classifiers hands them to blocks::Supported and blocks::Best,
 * which keep those the running CPU has.
 */
#include "text/eucjp_blocks.h"

#include "text/block_vectors.h"

namespace tesvon::text::eucjp_blocks {

BlockMasks ClassifyPortable(const unsigned char* p) {
  BlockMasks m{};
  for (int i = 0; i < 64; ++i) {
    const unsigned char b = p[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (b >= 0x80) m.high |= bit;
    // The kana range 0xA1-0xDF lies inside the pair range, so a kana byte sets both masks.
    if (b >= 0xA1 && b <= 0xFE) m.pair |= bit;
    if (b >= 0xA1 && b <= 0xDF) m.kana |= bit;
    if (b == 0x8E) m.ss2 |= bit;
    if (b == 0x8F) m.ss3 |= bit;
    if (b == '\r' || b == '\n') m.ends |= bit;
  }
  return m;
}

#if defined(TESVON_X86)
namespace {

using blocks::Bits128;
using blocks::Bits256;
using blocks::Equal512;
using blocks::Range512;
using blocks::Signed;

// Signed comparisons cannot test a byte range in one step, so each bound gets its own mask here.
struct Parts {
  std::uint64_t high, aboveA0, belowE0, belowFF, ss2, ss3, ends;
};

BlockMasks FromParts(const Parts& s) {
  BlockMasks m;
  m.high = s.high;
  // ANDing with high drops ASCII bytes, which the signed bounds would also let through: 0x30 is
  // below signed 0xFF (-1)? No, 48 is not, but it is above 0xA0 (-96).
  m.pair = s.high & s.aboveA0 & s.belowFF;
  m.kana = s.high & s.aboveA0 & s.belowE0;
  m.ss2 = s.ss2;
  m.ss3 = s.ss3;
  m.ends = s.ends;
  return m;
}

__attribute__((target("sse2"))) BlockMasks ClassifySse2(const unsigned char* p) {
  Parts s{};
  for (int part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const int shift = 16 * part;
    const auto bits = [&](__m128i hit) { return Bits128(hit, shift); };
    const auto equal = [&](int b) { return bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(Signed(b)))); };
    s.high |= bits(v);
    s.aboveA0 |= bits(_mm_cmpgt_epi8(v, _mm_set1_epi8(Signed(0xA0))));
    s.belowE0 |= bits(_mm_cmplt_epi8(v, _mm_set1_epi8(Signed(0xE0))));
    // Signed 0xFF is -1, so 0xFF itself fails this test and stays out of pair.
    s.belowFF |= bits(_mm_cmplt_epi8(v, _mm_set1_epi8(Signed(0xFF))));
    s.ss2 |= equal(0x8E);
    s.ss3 |= equal(0x8F);
    s.ends |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
  }
  return FromParts(s);
}

__attribute__((target("avx2"))) inline __m256i Equal256(__m256i v, int b) {
  return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(Signed(b)));
}

__attribute__((target("avx2"))) BlockMasks ClassifyAvx2(const unsigned char* p) {
  Parts s{};
  for (int part = 0; part < 2; ++part) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * part));
    const int shift = 32 * part;
    s.high |= Bits256(v, shift);
    s.aboveA0 |= Bits256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(Signed(0xA0))), shift);
    // AVX2 has only greater-than, so "below" swaps the operands.
    s.belowE0 |= Bits256(_mm256_cmpgt_epi8(_mm256_set1_epi8(Signed(0xE0)), v), shift);
    s.belowFF |= Bits256(_mm256_cmpgt_epi8(_mm256_set1_epi8(Signed(0xFF)), v), shift);
    s.ss2 |= Bits256(Equal256(v, 0x8E), shift);
    s.ss3 |= Bits256(Equal256(v, 0x8F), shift);
    s.ends |= Bits256(_mm256_or_si256(Equal256(v, '\r'), Equal256(v, '\n')), shift);
  }
  return FromParts(s);
}

__attribute__((target("avx512f,avx512bw"))) BlockMasks ClassifyAvx512(const unsigned char* p) {
  const __m512i v = _mm512_loadu_si512(p);
  BlockMasks m;
  m.high = _mm512_movepi8_mask(v);
  // Subtracting low maps 0xA1 to 0 and 0xFE to 0x5D; 0xA0 wraps to 0xFF and fails.
  m.pair = Range512(v, 0xA1, 0xFE);
  m.kana = Range512(v, 0xA1, 0xDF);
  m.ss2 = Equal512(v, 0x8E);
  m.ss3 = Equal512(v, 0x8F);
  m.ends = Equal512(v, '\r') | Equal512(v, '\n');
  return m;
}

}  // namespace
#endif

#if defined(TESVON_X86)
// In the order of ClassifierSet's fields: portable, sse2, avx2, avx512bw.
constexpr blocks::ClassifierSet<BlockMasks> Classifiers{ClassifyPortable, ClassifySse2,
                                                        ClassifyAvx2, ClassifyAvx512};
#else
constexpr blocks::ClassifierSet<BlockMasks> Classifiers{ClassifyPortable};
#endif

std::vector<NamedClassifier> AvailableClassifiers() { return blocks::Supported(Classifiers); }

Classifier BestClassifier() { return blocks::Best(Classifiers); }

}  // namespace tesvon::text::eucjp_blocks
