/*
 * Sizes and grows the four per-document tables together, so that a slot index is valid in all of
 * them at once.
 */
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
  std::size_t size = std::max(needed, DocStart.size() * 2);
  // Within the room reserved, growing never moves the tables.
  if (needed <= DocStart.capacity()) size = std::min(size, DocStart.capacity());
  for (auto* table : {&DocStart, &DocLineCount, &DocBandValue, &DocCharCount}) table->resize(size);
}

void LogStore::ReserveSlots(std::int64_t slots) {
  for (auto* table : {&DocStart, &DocLineCount, &DocBandValue, &DocCharCount})
    table->reserve(static_cast<std::size_t>(slots));
}

}  // namespace tesvon::log
