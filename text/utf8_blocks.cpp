/*
 * Builds the per-block byte class masks that BlockScanner reads. There is a byte loop and, on x86
 * builds, SSE2, AVX2 and AVX-512 versions, each filling the same fields from the same byte ranges.
 * Classifiers lists them for blocks::Supported and blocks::Best, which choose among them by what
 * the running CPU supports.
 */
#include "text/utf8_blocks.h"

#include "text/block_vectors.h"

namespace tesvon::text::utf8_blocks {

BlockMasks ClassifyPortable(const unsigned char* p) {
  BlockMasks m{};
  // Bit i is byte i, so byte 0 of the block is the lowest bit. One byte may set several masks; for
  // example, 0xE0 sets high, lead3 and e0.
  for (int i = 0; i < 64; ++i) {
    const unsigned char b = p[i];
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (b >= 0x80) m.high |= bit;
    if (b >= 0x80 && b <= 0xBF) m.cont |= bit;
    if (b >= 0x80 && b <= 0x9F) m.upTo9F |= bit;
    if (b >= 0x80 && b <= 0x8F) m.upTo8F |= bit;
    if (b >= 0xC2 && b <= 0xDF) m.lead2 |= bit;
    if (b >= 0xE0 && b <= 0xEF) m.lead3 |= bit;
    if (b >= 0xF0 && b <= 0xF4) m.lead4 |= bit;
    if (b == 0xE0) m.e0 |= bit;
    if (b == 0xED) m.ed |= bit;
    if (b == 0xF0) m.f0 |= bit;
    if (b == 0xF4) m.f4 |= bit;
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

// The masks from the parts' bits: `high` and the bytes below and above the
// bounds, as each vector width finds them.
struct Parts {
  std::uint64_t high, belowC0, belowA0, below90, aboveC1, aboveDF, aboveEF, aboveF4, e0, ed, f0, f4,
      ends;
};

// The vector compares are signed, so 0x80-0xFF sort below 0x00-0x7F. A `below` mask therefore
// holds no ASCII byte, while an `above` mask holds every ASCII byte, and `& high` drops them. For
// example, 0x41 is above 0xC1 (-63) but is no lead byte. lead3 is above 0xDF and not above 0xEF,
// which gives 0xE0-0xEF.
BlockMasks FromParts(const Parts& s) {
  BlockMasks m;
  m.high = s.high;
  m.cont = s.belowC0 & s.high;
  m.upTo9F = s.belowA0 & s.high;
  m.upTo8F = s.below90 & s.high;
  m.lead2 = s.aboveC1 & ~s.aboveDF & s.high;
  m.lead3 = s.aboveDF & ~s.aboveEF & s.high;
  m.lead4 = s.aboveEF & ~s.aboveF4 & s.high;
  m.e0 = s.e0;
  m.ed = s.ed;
  m.f0 = s.f0;
  m.f4 = s.f4;
  m.ends = s.ends;
  return m;
}

// Four 16-byte loads; each compare's bits are moved up by 16 per part, so byte 0 of part 2 becomes
// bit 32 of the mask.
__attribute__((target("sse2"))) BlockMasks ClassifySse2(const unsigned char* p) {
  Parts s{};
  for (int part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const int shift = 16 * part;
    const auto bits = [&](__m128i hit) { return Bits128(hit, shift); };
    const auto below = [&](int b) { return bits(_mm_cmplt_epi8(v, _mm_set1_epi8(Signed(b)))); };
    const auto above = [&](int b) { return bits(_mm_cmpgt_epi8(v, _mm_set1_epi8(Signed(b)))); };
    const auto equal = [&](int b) { return bits(_mm_cmpeq_epi8(v, _mm_set1_epi8(Signed(b)))); };
    s.high |= bits(v);
    s.belowC0 |= below(0xC0);
    s.belowA0 |= below(0xA0);
    s.below90 |= below(0x90);
    s.aboveC1 |= above(0xC1);
    s.aboveDF |= above(0xDF);
    s.aboveEF |= above(0xEF);
    s.aboveF4 |= above(0xF4);
    s.e0 |= equal(0xE0);
    s.ed |= equal(0xED);
    s.f0 |= equal(0xF0);
    s.f4 |= equal(0xF4);
    s.ends |= bits(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
  }
  return FromParts(s);
}

// AVX2 has no signed less-than byte compare, so TESVON_BELOW swaps the operands of the
// greater-than. The two 32-byte halves are loaded separately, and the second half's bits move up
// by 32.
__attribute__((target("avx2"))) BlockMasks ClassifyAvx2(const unsigned char* p) {
  Parts s{};
  for (int part = 0; part < 2; ++part) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * part));
    const int shift = 32 * part;
#define TESVON_BELOW(b) Bits256(_mm256_cmpgt_epi8(_mm256_set1_epi8(Signed(b)), v), shift)
#define TESVON_ABOVE(b) Bits256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(Signed(b))), shift)
#define TESVON_EQUAL(b) Bits256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(Signed(b))), shift)
    s.high |= Bits256(v, shift);
    s.belowC0 |= TESVON_BELOW(0xC0);
    s.belowA0 |= TESVON_BELOW(0xA0);
    s.below90 |= TESVON_BELOW(0x90);
    s.aboveC1 |= TESVON_ABOVE(0xC1);
    s.aboveDF |= TESVON_ABOVE(0xDF);
    s.aboveEF |= TESVON_ABOVE(0xEF);
    s.aboveF4 |= TESVON_ABOVE(0xF4);
    s.e0 |= TESVON_EQUAL(0xE0);
    s.ed |= TESVON_EQUAL(0xED);
    s.f0 |= TESVON_EQUAL(0xF0);
    s.f4 |= TESVON_EQUAL(0xF4);
    s.ends |= TESVON_EQUAL('\r') | TESVON_EQUAL('\n');
#undef TESVON_BELOW
#undef TESVON_ABOVE
#undef TESVON_EQUAL
  }
  return FromParts(s);
}

__attribute__((target("avx512f,avx512bw"))) BlockMasks ClassifyAvx512(const unsigned char* p) {
  // AVX-512BW compares give 64-bit masks directly, so no Parts are gathered. _mm512_movepi8_mask
  // takes each byte's top bit, which is `high`.
  const __m512i v = _mm512_loadu_si512(p);
  BlockMasks m;
  m.high = _mm512_movepi8_mask(v);
  m.cont = Range512(v, 0x80, 0xBF);
  m.upTo9F = Range512(v, 0x80, 0x9F);
  m.upTo8F = Range512(v, 0x80, 0x8F);
  m.lead2 = Range512(v, 0xC2, 0xDF);
  m.lead3 = Range512(v, 0xE0, 0xEF);
  m.lead4 = Range512(v, 0xF0, 0xF4);
  m.e0 = Equal512(v, 0xE0);
  m.ed = Equal512(v, 0xED);
  m.f0 = Equal512(v, 0xF0);
  m.f4 = Equal512(v, 0xF4);
  m.ends = Equal512(v, '\r') | Equal512(v, '\n');
  return m;
}

}  // namespace
#endif

#if defined(TESVON_X86)
// Listed from the byte loop to the widest vectors; builds for other CPUs have the byte loop only.
constexpr blocks::ClassifierSet<BlockMasks> Classifiers{ClassifyPortable, ClassifySse2,
                                                        ClassifyAvx2, ClassifyAvx512};
#else
constexpr blocks::ClassifierSet<BlockMasks> Classifiers{ClassifyPortable};
#endif

std::vector<NamedClassifier> AvailableClassifiers() { return blocks::Supported(Classifiers); }

Classifier BestClassifier() { return blocks::Best(Classifiers); }

}  // namespace tesvon::text::utf8_blocks
