#pragma once
// The lines of a loaded file, kept as views into the file's own bytes.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/file_bytes.h"

namespace tesvon::log {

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
  // Moves every line of `later` after these, emptying it. REQUIRES: both
  // tables view the same bytes, and `later`'s lines follow these as Append
  // requires of a single line.
  void AppendAll(LineTable&& later);

  void Append(std::string_view line) {
    const auto begin = static_cast<std::uint64_t>(line.data() - bytes_->data());
    if (count_ > 0) Entry(count_ - 1) |= begin - lastEnd_;
    if ((count_ & (kBlockSize - 1)) == 0) AddBlock();
    Entry(count_) = begin << 2;
    ++count_;
    lastEnd_ = begin + line.size();
  }

 private:
  // 2 MiB blocks: the size of a huge page.
  static constexpr int kBlockBits = 18;
  static constexpr std::int64_t kBlockSize = std::int64_t{1} << kBlockBits;

  // The first block comes from the heap, where a small log only makes the
  // part it fills resident; the blocks of a log with more lines come from
  // the system on huge pages.
  struct BlockDeleter {
    bool large = false;
    void operator()(std::uint64_t* block) const;
  };
  using Block = std::unique_ptr<std::uint64_t[], BlockDeleter>;

  void AddBlock();

  std::uint64_t& Entry(std::int64_t index) const {
    return blocks_[static_cast<std::size_t>(index >> kBlockBits)]
                  [static_cast<std::size_t>(index & (kBlockSize - 1))];
  }

  std::shared_ptr<const platform::FileBytes> bytes_;
  // Entry j (line j + 1): start offset << 2 | length of its line end.
  // Fixed-size blocks, so growing never copies or doubles the index.
  std::vector<Block> blocks_;
  std::int64_t count_ = 0;
  std::uint64_t lastEnd_ = 0;
};

}  // namespace tesvon::log
