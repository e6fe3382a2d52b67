/*
 * Computes a Shift_JIS block's three masks: byte by byte, with SSE2 in four 16-byte parts, with
 * AVX2 in two 32-byte parts, or with AVX-512 in one load. The tests hold all of them to the same
 * results. Classifiers lists them for blocks::Supported and blocks::Best to filter by the running
 * CPU. HasPopcount and HasFastPdep each test the CPU once and cache the answer, so that callers
 * can choose the functions built with TESVON_WITH_POPCOUNT or TESVON_WITH_PDEP.
 */
#include "text/sjis_blocks.h"

#include "text/block_vectors.h"
#include "text/sjis_bytes.h"

namespace tesvon::text::sjis_blocks {

BlockMasks ClassifyPortable(const unsigned char* p) {
  BlockMasks m{0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    const unsigned char b = p[i];
    // Byte i sets the low-order bit i, the same order movemask gives the vector versions.
    const std::uint64_t bit = std::uint64_t{1} << i;
    if (IsLeadByte(b)) m.lead |= bit;
    if (IsTrailByte(b)) m.trail |= bit;
    if (b == '\r' || b == '\n') m.ends |= bit;
  }
  return m;
}

#if defined(TESVON_X86)
namespace {

// Bytes in low..low+span: subtracting low moves the range to 0..span, and a
// saturating subtraction of span leaves zero exactly there.
__attribute__((target("sse2"))) inline std::uint64_t InRange128(__m128i v, char low, char span) {
  // For 0x81..0x9F (span 0x1E): 0x90 gives 0x0F, saturated to 0, so it is in range. 0xA0 gives
  // 0x1F, leaving 1, so it is out. 0x80 wraps to 0xFF, so it is out.
  const __m128i above = _mm_subs_epu8(_mm_sub_epi8(v, _mm_set1_epi8(low)), _mm_set1_epi8(span));
  return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(above, _mm_setzero_si128())));
}

__attribute__((target("sse2"))) BlockMasks ClassifySse2(const unsigned char* p) {
  BlockMasks m{0, 0, 0};
  for (int part = 0; part < 4; ++part) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    // Part k covers bytes 16k..16k+15, so its 16 mask bits move up to bit 16k.
    const int shift = 16 * part;
    m.lead |= (InRange128(v, char(0x81), 0x9F - 0x81) | InRange128(v, char(0xE0), 0xFC - 0xE0))
              << shift;
    m.trail |= (InRange128(v, 0x40, 0x7E - 0x40) | InRange128(v, char(0x80), 0xFC - 0x80)) << shift;
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                      _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
    m.ends |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(ends)))
              << shift;
  }
  return m;
}

__attribute__((target("avx2"))) inline std::uint64_t InRange256(__m256i v, char low, char span) {
  const __m256i above =
      _mm256_subs_epu8(_mm256_sub_epi8(v, _mm256_set1_epi8(low)), _mm256_set1_epi8(span));
  // A match at byte 31 sets the int's sign bit; casting to uint32_t first stops it spreading into
  // the upper half of the 64-bit mask.
  return static_cast<std::uint32_t>(
      _mm256_movemask_epi8(_mm256_cmpeq_epi8(above, _mm256_setzero_si256())));
}

__attribute__((target("avx2"))) BlockMasks ClassifyAvx2(const unsigned char* p) {
  BlockMasks m{0, 0, 0};
  for (int part = 0; part < 2; ++part) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * part));
    const int shift = 32 * part;
    m.lead |= (InRange256(v, char(0x81), 0x9F - 0x81) | InRange256(v, char(0xE0), 0xFC - 0xE0))
              << shift;
    m.trail |= (InRange256(v, 0x40, 0x7E - 0x40) | InRange256(v, char(0x80), 0xFC - 0x80)) << shift;
    const __m256i ends = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')),
                                         _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')));
    m.ends |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(ends)))
              << shift;
  }
  return m;
}

__attribute__((target("avx512f,avx512bw"))) BlockMasks ClassifyAvx512(const unsigned char* p) {
  // One unaligned load covers the whole block, and Range512 and Equal512 return the 64-bit masks
  // directly.
  const __m512i v = _mm512_loadu_si512(p);
  return {blocks::Range512(v, 0x81, 0x9F) | blocks::Range512(v, 0xE0, 0xFC),
          blocks::Range512(v, 0x40, 0x7E) | blocks::Range512(v, 0x80, 0xFC),
          blocks::Equal512(v, '\r') | blocks::Equal512(v, '\n')};
}

}  // namespace
#endif

#if defined(TESVON_X86)
// The portable classifier comes first, as AvailableClassifiers promises.
constexpr blocks::ClassifierSet<BlockMasks> Classifiers{ClassifyPortable, ClassifySse2,
                                                        ClassifyAvx2, ClassifyAvx512};
#else
constexpr blocks::ClassifierSet<BlockMasks> Classifiers{ClassifyPortable};
#endif

std::vector<NamedClassifier> AvailableClassifiers() { return blocks::Supported(Classifiers); }

Classifier BestClassifier() { return blocks::Best(Classifiers); }

bool HasPopcount() {
#if defined(TESVON_X86)
  static const bool Supported = [] {
    // The static is set once, safely across threads; __builtin_cpu_init fills in the CPU data even
    // when this runs before static constructors.
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
  }();
  return Supported;
#else
  return false;
#endif
}

bool HasFastPdep() {
#if defined(TESVON_PDEP_BUILD)
  static const bool Supported = [] {
    __builtin_cpu_init();
    // POPCNT is also required because TESVON_WITH_PDEP targets popcnt and bmi2 together.
    return HasPopcount() && __builtin_cpu_supports("bmi2") != 0 &&
           __builtin_cpu_is("amdfam15h") == 0 && __builtin_cpu_is("amdfam17h") == 0;
  }();
  return Supported;
#else
  // Builds without TESVON_PDEP_BUILD always report false, so only the functions built as usual
  // run.
  return false;
#endif
}

}  // namespace tesvon::text::sjis_blocks
