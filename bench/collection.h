#pragma once
// A keeper's collection: many small logs in folders by month, with the
// pictures and memos a keeper leaves beside them. Here no single file is
// slow; the cost is in what comes with each one, the folder scan that has to
// tell a log from a file that is none, the batch tool's start per log, the
// index page over them all. So a FOLDER is set against the same logs named
// one by one, which skips the scan, and the index against the same run
// without it; each is a ratio within one run, so the shared machine's speed
// cancels out.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "bench/timing.h"

namespace tesvon::bench {

struct TreeResult {
  std::size_t logs = 0, others = 0;
  std::uint64_t logBytes = 0;
  Times tree, named;
};

// The tree of a keeper's collection: 400 logs in 20 folders, with a picture
// of 20 kB and a memo of a few kB beside each; converted as one FOLDER and as
// the same logs named one by one, both with `-j 2 -o`.
TreeResult RunTree(const std::filesystem::path& dir, std::uint64_t seed, int repeat);

void PrintTree(const TreeResult& r);

struct IndexResult {
  std::size_t logs = 0;
  std::uint64_t logBytes = 0;
  Times without, with, page;
  Times withoutCpu, withCpu;  // processor time of the runs
};

// A tree of 2,000 logs in 40 folders converted with and without --index;
// the index's part is the difference of the two runs. Because that is a
// difference of two noisy times, the page's own work (the links, the page,
// its writing) is also timed in this process, for the same rows.
IndexResult RunIndex(const std::filesystem::path& dir, std::uint64_t seed, int repeat);

void PrintIndex(const IndexResult& r);

}  // namespace tesvon::bench
