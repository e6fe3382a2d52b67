#pragma once
// An archive kept from run to run: the same command run again on a tree of
// logs converts only what changed. What that is worth is what a run that
// finds nothing changed, or one new log, costs beside the first run, which
// converted everything: the one must be a small part of it, the other
// little more than converting the new log alone. A run with nothing
// changed must also write nothing, so every file of the archive is looked
// at before and after. Last, the catalogue is read whole at the start of
// every such run, so reading one of a large archive (100,000 logs) is timed
// on its own, since no tree generated here is that large.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "bench/timing.h"

namespace tesvon::bench {

struct ArchiveResult {
  std::size_t logs = 0;
  std::uint64_t logBytes = 0;
  Times first, unchanged, added, alone;
  std::int64_t firstPeakKiB = -1;  // the batch tool's peak memory in a first run
  std::uint64_t catalogueBytes = 0;
  std::size_t catalogueLogs = 0;
  Times catalogueRead;
};

// The tree of 300 logs (about 120 MB, in folders by month, a third each in
// Shift_JIS, UTF-8 and EUC-JP) converted into an archive by
// `-j 2 --asc --text -o DIR --index DIR/index.html TREE`: from an empty DIR,
// again with nothing changed, and again with one new log, the last beside
// that log converted alone; then a catalogue of 100,000 logs read back.
ArchiveResult RunArchive(const std::filesystem::path& dir, std::uint64_t seed, int repeat);

void PrintArchive(const ArchiveResult& r);

}  // namespace tesvon::bench
