#include "export/reverse_text.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/line_file_writer.h"

namespace tesvon::exporting {
namespace {

// Documents are looked at this many at a time, first to last, and then
// written last to first.
constexpr std::int64_t Batch = 256;

// Adds to `runs` the stretches of the log that hold lines [first, next), each
// to be followed by CR LF. Lines that end in CR LF in the log already form
// one stretch together with those line ends, as they stand there: a document
// is then one stretch instead of one per line.
void AddRuns(const log::LogStore& store, std::int64_t first, std::int64_t next,
             std::vector<std::string_view>& runs) {
  for (std::int64_t j = first; j < next;) {
    const std::int64_t last = store.LogLines.CrLfRunEnd(j, next - 1);
    const std::string_view head = store.LogLines(j);
    const std::string_view tail = store.LogLines(last);
    runs.emplace_back(head.data(),
                      static_cast<std::size_t>(tail.data() + tail.size() - head.data()));
    j = last + 1;
  }
}

}  // namespace

ExportOutcome ExportReverseText(const log::LogStore& store) {
  return ExportReverseText(store, BesideLog(store, OutputKind::ReverseText));
}

ExportOutcome ExportReverseText(const log::LogStore& store, const OutputFile& output) {
  if (store.LineTotal == 0) return ExportOutcome{ExportOutcome::NothingLoaded, {}, 0};

  return WriteOutput(output, [&](platform::LineFileWriter& file) {
    // The stretches of a batch of documents are found walking the line table
    // forward, which the CPU fetches ahead of the walk; walked last document
    // first, it waits for memory at every document.
    std::vector<std::string_view> runs;
    std::vector<std::size_t> firstRun;  // of each document of the batch, and the end
    for (std::int64_t high = store.DocCount; high >= 1; high -= Batch) {
      const std::int64_t low = std::max<std::int64_t>(1, high - Batch + 1);
      runs.clear();
      firstRun.clear();
      for (std::int64_t k = low; k <= high; ++k) {
        firstRun.push_back(runs.size());
        AddRuns(store, store.DocStart[k - 1], store.DocStart[k], runs);
      }
      firstRun.push_back(runs.size());
      for (std::int64_t d = high - low; d >= 0; --d) {
        for (std::size_t r = firstRun[d]; r < firstRun[d + 1]; ++r) {
          // The log's bytes stay put while the store is held, which
          // outlasts the writing: they need no copy of their own.
          file.WriteLasting(runs[r]);
          file.EndLine();
        }
      }
    }
  });
}

}  // namespace tesvon::exporting
