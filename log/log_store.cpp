#include "log/log_store.h"

#include <algorithm>

namespace tesvon::log {

std::string_view LineTable::operator()(std::int64_t i) const {
  if (i < 1 || i > count_) return {};
  const std::uint64_t entry = Entry(i - 1);
  const std::uint64_t begin = entry >> 2;
  const std::uint64_t end =
      i == count_ ? lastEnd_ : (Entry(i) >> 2) - (entry & 3);
  return {bytes_->data() + begin, static_cast<std::size_t>(end - begin)};
}

void LineTable::Reset(std::shared_ptr<const platform::FileBytes> bytes) {
  bytes_ = std::move(bytes);
  blocks_.clear();
  count_ = 0;
  lastEnd_ = 0;
}

void LineTable::AddBlock() {
  blocks_.emplace_back(new std::uint64_t[kBlockSize]);
}

LogStore::LogStore()
    : DocStart(DocSlotMax + 1),
      DocLineCount(DocSlotMax + 1),
      DocBandValue(DocSlotMax + 1),
      DocCharCount(DocSlotMax + 1) {}

void LogStore::EnsureSlot(std::int64_t slot) {
  const auto needed = static_cast<std::size_t>(slot) + 1;
  if (needed <= DocStart.size()) return;
  const std::size_t size = std::max(needed, DocStart.size() * 2);
  for (auto* table : {&DocStart, &DocLineCount, &DocBandValue, &DocCharCount})
    table->resize(size);
}

}  // namespace tesvon::log
