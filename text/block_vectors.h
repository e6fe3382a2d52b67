#pragma once
// The vector instructions that the encodings' classifiers are written with,
// for the files that define them (text/*_blocks.cpp). Each function is
// built for its instruction set alone and called only when the running CPU
// has it.

#if defined(__x86_64__) || defined(__i386__)
#define TESVON_X86 1
#include <immintrin.h>

#include <cstdint>

namespace tesvon::text::blocks {

// The byte b as the intrinsics take it. Their comparisons are signed, so the
// bytes from 0x80 on are the negative ones: "below 0xC0" among them is one
// comparison, and "above 0xC1" one more together with the sign bit.
constexpr char Signed(int b) { return static_cast<char>(b); }

// The high bits of the 16 bytes of `hit`, moved to bits shift..shift+15.
__attribute__((target("sse2"))) inline std::uint64_t Bits128(__m128i hit, int shift) {
  return static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hit))) << shift;
}

// The high bits of the 32 bytes of `hit`, moved to bits shift..shift+31.
__attribute__((target("avx2"))) inline std::uint64_t Bits256(__m256i hit, int shift) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(hit))) << shift;
}

// Bytes in low..high, as one unsigned comparison after moving low to 0.
__attribute__((target("avx512f,avx512bw"))) inline std::uint64_t Range512(__m512i v, int low,
                                                                          int high) {
  return _mm512_cmple_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8(Signed(low))),
                                _mm512_set1_epi8(Signed(high - low)));
}

__attribute__((target("avx512f,avx512bw"))) inline std::uint64_t Equal512(__m512i v, int b) {
  return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(Signed(b)));
}

}  // namespace tesvon::text::blocks
#endif
