#pragma once
// A log whose line ends were lost, as happens when one passes through a
// program that joins lines: the same bytes as a generated log, every CR and
// LF made a space. The loader looks for line ends, and a search that starts
// over at every stretch of such a line takes time that grows with the square
// of its length; set against the same bytes with their line ends, a slow
// load or batch run shows that, however fast the machine.

#include <cstdint>
#include <filesystem>

#include "bench/timing.h"

namespace tesvon::bench {

// The size the benchmark takes without --lineless: large enough that work
// growing faster than the log stands out from the noise.
inline constexpr std::uint64_t LinelessSize = 400000000;

struct LinelessResult {
  std::uint64_t bytes = 0;
  Times linesLoad, linelessLoad, linesBatch, linelessBatch;
};

LinelessResult RunLineless(const std::filesystem::path& dir, std::uint64_t target,
                           std::uint64_t seed, int repeat);

void PrintLineless(const LinelessResult& r);

}  // namespace tesvon::bench
