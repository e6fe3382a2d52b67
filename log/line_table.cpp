#include "log/line_table.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/large_blocks.h"
#include "text/text.h"

namespace tesvon::log {

void LineTable::Reset(std::shared_ptr<const platform::FileBytes> bytes, text::Encoding encoding) {
  bytes_ = std::move(bytes);
  encoding_ = encoding;
  blocks_.clear();
  count_ = 0;
  lastEnd_ = 0;
}

void LineTable::AppendAll(LineTable&& later) {
  if (later.count_ == 0) return;
  if (count_ > 0) Entry(count_ - 1) |= (later.Entry(0) >> BeginShift) - lastEnd_;
  // Entry j of `later` becomes entry count_ + j. Its blocks are taken over
  // instead of copied into new ones (fresh memory is what costs most here):
  // the room left in this table's last block is filled from the start of
  // `later`, and each block of `later` then moves its entries down by that
  // room and is topped up from the start of the block after it.
  const std::int64_t used = count_ & (BlockSize - 1);
  const std::int64_t room = used == 0 ? 0 : BlockSize - used;
  const std::int64_t head = std::min(room, later.count_);
  if (head > 0) std::memcpy(&Entry(count_), later.blocks_[0].get(), sizeof(std::uint64_t) * head);
  const std::size_t laterBlocks = later.blocks_.size();
  for (std::size_t b = 0; b < laterBlocks; ++b) {
    if (room + (static_cast<std::int64_t>(b) << BlockBits) >= later.count_) break;
    std::uint64_t* block = later.blocks_[b].get();
    if (room > 0) {
      std::memmove(block, block + room, sizeof(std::uint64_t) * (BlockSize - room));
      if (b + 1 < laterBlocks)
        std::memcpy(block + (BlockSize - room), later.blocks_[b + 1].get(),
                    sizeof(std::uint64_t) * room);
    }
    blocks_.push_back(std::move(later.blocks_[b]));
  }
  count_ += later.count_;
  lastEnd_ = later.lastEnd_;
  later.blocks_.clear();
  later.count_ = 0;
  later.lastEnd_ = 0;
}

void LineTable::TooLarge() { throw std::bad_alloc(); }

std::int64_t LineTable::CountChars(std::int64_t i) const {
  return text::CharCount((*this)(i), encoding_);
}

void LineTable::BlockDeleter::operator()(std::uint64_t* block) const {
  if (large)
    platform::FreeLargeBlock(block, sizeof(std::uint64_t) * BlockSize);
  else
    delete[] block;
}

void LineTable::AddBlock() {
  const bool large = !blocks_.empty() || (bytes_ && bytes_->Size() >= LargeFileBytes);
  blocks_.emplace_back(nullptr, BlockDeleter{large});
  try {
    blocks_.back().reset(large ? static_cast<std::uint64_t*>(platform::AllocateLargeBlock(
                                     sizeof(std::uint64_t) * BlockSize))
                               : new std::uint64_t[BlockSize]);
  } catch (...) {
    blocks_.pop_back();
    throw;
  }
}

}  // namespace tesvon::log
