#include "log/line_table.h"

namespace tesvon::log {

void LineTable::Reset(std::shared_ptr<const platform::FileBytes> bytes) {
  bytes_ = std::move(bytes);
  blocks_.clear();
  count_ = 0;
  lastEnd_ = 0;
}

void LineTable::AddBlock() {
  blocks_.emplace_back(new std::uint64_t[kBlockSize]);
}

}  // namespace tesvon::log
