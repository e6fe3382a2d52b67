#include "log/log_store.h"

#include <algorithm>

namespace tesvon::log {

LogStore::LogStore()
    : DocStart(DocSlotMax + 1),
      DocLineCount(DocSlotMax + 1),
      DocBandValue(DocSlotMax + 1),
      DocCharCount(DocSlotMax + 1) {}

void LogStore::EnsureSlot(std::int64_t slot) {
  const auto needed = static_cast<std::size_t>(slot) + 1;
  if (needed <= DocStart.size()) return;
  const std::size_t size = std::max(needed, DocStart.size() * 2);
  for (auto* table : {&DocStart, &DocLineCount, &DocBandValue, &DocCharCount}) table->resize(size);
}

}  // namespace tesvon::log
