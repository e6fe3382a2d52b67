#pragma once
// The one in-memory copy of a loaded log: its lines, as the file's own bytes,
// and the index that divides them into documents.
//
// Field names and indexing follow the log format's vocabulary:
//   LogLines(i)      line i (1..LineTotal) without its line end; 0 is empty.
//   DocStart[k - 1]  line number of document k's header, k = 1..DocCount;
//                    DocStart[DocCount] = LineTotal + 1.
//   DocLineCount[k], DocCharCount[k]   tallies of document k; slot 0 holds
//                    the preamble (the lines before the first document).
//   DocBandValue[k]  number read from columns 24-28 of document k's header.
// The tables start with DocSlotMax + 1 slots and grow when a log has more
// documents, so no document is ever dropped. Counts are 64-bit: nothing a
// large log holds can overflow them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_file.h"

namespace tesvon::log {

inline constexpr std::int64_t DocSlotMax = 600;

// The lines of one file, as views into its bytes. 8 bytes per line: a line's
// end is found from the next line's start, less the line end between them.
class LineTable {
 public:
  // Line i for 1 <= i <= size(); empty text for 0 or any index outside.
  std::string_view operator()(std::int64_t i) const {
    if (i < 1 || i > count_) return {};
    const std::uint64_t entry = Entry(i - 1);
    const std::uint64_t begin = entry >> 2;
    const std::uint64_t end = i == count_ ? lastEnd_ : (Entry(i) >> 2) - (entry & 3);
    return {bytes_->data() + begin, static_cast<std::size_t>(end - begin)};
  }
  std::int64_t size() const { return count_; }

  // Drops every line and keeps `bytes` alive for the lines to come.
  void Reset(std::shared_ptr<const platform::FileBytes> bytes);
  // Adds a line. REQUIRES: `line` views the buffer given to Reset, starts
  // after every earlier line, and at most 3 bytes (its line end) separate it
  // from the line before, as LineFileReader hands them out.
  void Append(std::string_view line) {
    const auto begin = static_cast<std::uint64_t>(line.data() - bytes_->data());
    if (count_ > 0) Entry(count_ - 1) |= begin - lastEnd_;
    if ((count_ & (kBlockSize - 1)) == 0) AddBlock();
    Entry(count_) = begin << 2;
    ++count_;
    lastEnd_ = begin + line.size();
  }

 private:
  static constexpr int kBlockBits = 16;
  static constexpr std::int64_t kBlockSize = std::int64_t{1} << kBlockBits;

  void AddBlock();

  std::uint64_t& Entry(std::int64_t index) const {
    return blocks_[static_cast<std::size_t>(index >> kBlockBits)]
                  [static_cast<std::size_t>(index & (kBlockSize - 1))];
  }

  std::shared_ptr<const platform::FileBytes> bytes_;
  // Entry j (line j + 1): start offset << 2 | length of its line end.
  // Fixed-size blocks, so growing never copies or doubles the index.
  std::vector<std::unique_ptr<std::uint64_t[]>> blocks_;
  std::int64_t count_ = 0;
  std::uint64_t lastEnd_ = 0;
};

struct LogStore {
  LogStore();

  std::string SourcePath;
  LineTable LogLines;
  std::int64_t LineTotal = 0;
  std::int64_t DocCount = 0;
  std::vector<std::int64_t> DocStart;
  std::vector<std::int64_t> DocLineCount;
  std::vector<std::int64_t> DocBandValue;
  std::vector<std::int64_t> DocCharCount;

  // Grows the four tables so that `slot` exists (new slots are 0).
  void EnsureSlot(std::int64_t slot);
};

}  // namespace tesvon::log
