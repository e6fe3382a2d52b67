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
//   LogEncoding      the encoding the log is read in, whose characters every
//                    count and column counts and in which the page is written.
// The tables start with DocSlotMax + 1 slots and grow when a log has more
// documents, so no document is ever dropped. Counts are 64-bit: nothing a
// large log holds can overflow them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "log/line_table.h"
#include "platform/large_blocks.h"
#include "text/encoding.h"

namespace tesvon::log {

inline constexpr std::int64_t DocSlotMax = 600;

// One value per document slot; a large log's tables are on huge pages.
using DocTable = std::vector<std::int64_t, platform::LargeTableAllocator<std::int64_t>>;

struct LogStore {
  LogStore();

  // The log's absolute path, as the page's title and the messages show it.
  std::string SourcePath;
  // The path the log was read by, as it was given (relative to the current
  // folder, links kept). The outputs are made by this path plus their suffix,
  // so that a log that can be read by its name never gets outputs whose
  // names are too long for the system.
  std::string ReadPath;
  LineTable LogLines;
  text::Encoding LogEncoding = text::Encoding::ShiftJis;
  std::int64_t LineTotal = 0;
  std::int64_t DocCount = 0;
  DocTable DocStart;
  DocTable DocLineCount;
  DocTable DocBandValue;
  DocTable DocCharCount;

  // Grows the four tables so that `slot` exists (new slots are 0).
  void EnsureSlot(std::int64_t slot);
  // Makes room for `slots` slots in the four tables without adding any, so
  // that EnsureSlot up to that many never moves them.
  void ReserveSlots(std::int64_t slots);
};

}  // namespace tesvon::log
