#pragma once
// What the block scanners of every encoding (text/sjis_blocks.h,
// text/utf8_blocks.h, text/eucjp_blocks.h) have in common: the choice
// of a classifier for the running CPU, the walk over a text's last bytes, and
// the bit arithmetic that more than one encoding's rules use. What a byte
// means stays with each encoding.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace tesvon::text::blocks {

// Classifies the 64 bytes at p into an encoding's masks, bit i of each mask
// describing byte i. REQUIRES: 64 readable bytes at p.
template <typename Masks>
using ClassifierOf = Masks (*)(const unsigned char* p);

template <typename Masks>
struct NamedClassifierOf {
  std::string_view name;
  ClassifierOf<Masks> classify;
};

// One encoding's classifiers, one for each instruction set; the vector ones
// are null where the build has none (on CPUs other than x86).
template <typename Masks>
struct ClassifierSet {
  ClassifierOf<Masks> portable;
  ClassifierOf<Masks> sse2 = nullptr;
  ClassifierOf<Masks> avx2 = nullptr;
  ClassifierOf<Masks> avx512bw = nullptr;
};

// The classifiers of `set` the running CPU supports, the portable one first
// and the fastest last.
template <typename Masks>
std::vector<NamedClassifierOf<Masks>> Supported(const ClassifierSet<Masks>& set) {
  std::vector<NamedClassifierOf<Masks>> all{{"portable", set.portable}};
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (set.sse2 && __builtin_cpu_supports("sse2")) all.push_back({"sse2", set.sse2});
  if (set.avx2 && __builtin_cpu_supports("avx2")) all.push_back({"avx2", set.avx2});
  if (set.avx512bw && __builtin_cpu_supports("avx512bw")) all.push_back({"avx512bw", set.avx512bw});
#endif
  return all;
}

// The fastest classifier of `set` the running CPU supports, chosen on the
// first call. Kept once per masks type: each encoding has a masks type and a
// set of its own.
template <typename Masks>
ClassifierOf<Masks> Best(const ClassifierSet<Masks>& set) {
  static const ClassifierOf<Masks> Chosen = Supported(set).back().classify;
  return Chosen;
}

// The ways of reading character starts that every encoding's BlockScanner
// offers, made from its Scan(p, starts) and its Lookahead, the bytes after
// a block that its characters depend on. A scanner derives from
// ScannerWalk<itself>.
template <typename Scanner>
class ScannerWalk {
 public:
  // The bytes of the 64 at p that start a character. REQUIRES: 64 +
  // Lookahead readable bytes at p; blocks passed in order.
  std::uint64_t CharStarts(const unsigned char* p) {
    std::uint64_t starts;
    static_cast<Scanner*>(this)->Scan(p, starts);
    return starts;
  }

  // CharStarts of the last `size` (< 64 + Lookahead) bytes, padded with NUL
  // bytes, which start and end a character of their own in every encoding;
  // bits from `size` on are clear.
  std::uint64_t TailCharStarts(const unsigned char* p, std::size_t size) {
    alignas(64) unsigned char block[64 + Scanner::Lookahead] = {};
    std::memcpy(block, p, size);
    const std::uint64_t starts = CharStarts(block);
    // Without bytes read ahead, a tail is always shorter than a block.
    if constexpr (Scanner::Lookahead == 0) return starts & ((std::uint64_t{1} << size) - 1);
    return size >= 64 ? starts : starts & ((std::uint64_t{1} << size) - 1);
  }
};

// The bytes of `lead` at which a pair begins when every run of them pairs
// off from the run's first byte: the run's first, third, fifth... byte.
// Found for all runs at once with one addition, whose carry clears exactly
// the runs that start at odd positions.
inline std::uint64_t PairFirstBytes(std::uint64_t lead) {
  constexpr std::uint64_t EvenBits = 0x5555555555555555ULL;
  constexpr std::uint64_t OddBits = ~EvenBits;
  const std::uint64_t runStarts = lead & ~(lead << 1);
  const std::uint64_t oddRuns = lead & ~(lead + (runStarts & OddBits));
  return (oddRuns & OddBits) | (lead & ~oddRuns & EvenBits);
}

// Asks early for the bytes after the block at p: a scanner that reads them
// before working out the block's own bits would otherwise wait for them.
// By address, not by pointer: the bytes ahead may lie past the block's object
// (the last blocks are copies of their own), and a pointer there may not even
// be formed. A prefetch of any address never faults.
inline void PrefetchAhead(const unsigned char* p) {
  __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) + 512));
}

}  // namespace tesvon::text::blocks
