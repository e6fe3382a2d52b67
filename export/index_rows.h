#pragma once
// One document's entry in the page's index table: two table rows that spread
// over seven lines (second line of 20 characters or fewer) or eight (21 or
// more, the "long tail", which adds the rest of the second line and the
// document's line count, and in Descending order its character count).
// Every piece taken from the log is written as text: its "&", "<" and ">"
// become entities, every other byte is copied as it is.

#include <cstdint>
#include <string>

#include "export/anchors.h"
#include "export/band_color.h"
#include "export/html_order.h"
#include "log/log_store.h"

namespace tesvon::platform {
class LineFileWriter;
}  // namespace tesvon::platform

namespace tesvon::exporting {

// The entry of document k (1..DocCount) without its final line end; inner
// line ends are CR LF. The first form takes a band scale and the anchors
// (NumberAnchors of the same log) made once per export; the others make
// what they are not given, each a walk over every document of the log.
std::string FormatIndexRow(const log::LogStore& store, std::int64_t k, HtmlOrder order,
                           const BandScale& scale, const PageAnchors& anchors);
std::string FormatIndexRow(const log::LogStore& store, std::int64_t k, HtmlOrder order,
                           const BandScale& scale);
std::string FormatIndexRow(const log::LogStore& store, std::int64_t k, HtmlOrder order);

// Writes the entry FormatIndexRow gives and then CR LF to the page: straight
// into the page's buffer, without a string of its own, when it has room.
void WriteIndexRow(const log::LogStore& store, std::int64_t k, HtmlOrder order,
                   const BandScale& scale, const PageAnchors& anchors,
                   platform::LineFileWriter& page);

// Asks the CPU to start fetching the lines that FormatIndexRow reads of
// document k, for an index that gets to it a few entries later: the
// documents' first lines lie all over the log, and each one waits for
// memory otherwise.
void PrefetchIndexRow(const log::LogStore& store, std::int64_t k);

}  // namespace tesvon::exporting
