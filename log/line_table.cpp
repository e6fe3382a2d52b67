#include "log/line_table.h"

#include <algorithm>

namespace tesvon::log {

void LineTable::Reset(std::shared_ptr<const platform::FileBytes> bytes) {
  bytes_ = std::move(bytes);
  blocks_.clear();
  count_ = 0;
  lastEnd_ = 0;
}

void LineTable::AppendAll(LineTable&& later) {
  if (later.count_ == 0) return;
  if (count_ > 0) Entry(count_ - 1) |= (later.Entry(0) >> 2) - lastEnd_;
  // Block by block, each freed once copied, so the two tables together
  // never need much more than one of them.
  for (std::size_t b = 0; b < later.blocks_.size(); ++b) {
    const std::int64_t first = static_cast<std::int64_t>(b) << kBlockBits;
    const std::int64_t n = std::min(kBlockSize, later.count_ - first);
    for (std::int64_t j = 0; j < n; ++j) {
      if ((count_ & (kBlockSize - 1)) == 0) AddBlock();
      Entry(count_++) = later.blocks_[b][static_cast<std::size_t>(j)];
    }
    later.blocks_[b].reset();
  }
  lastEnd_ = later.lastEnd_;
  later.blocks_.clear();
  later.count_ = 0;
  later.lastEnd_ = 0;
}

void LineTable::AddBlock() {
  blocks_.emplace_back(new std::uint64_t[kBlockSize]);
}

}  // namespace tesvon::log
