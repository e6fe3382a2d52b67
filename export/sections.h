#pragma once
// One document's section of the page: "<HR>", a heading that holds the
// anchor the index entry links to, every body line followed by "<BR>", and
// a link back to the entry. A body line longer than lineWidth characters is
// cut into consecutive pieces of lineWidth characters (the last one shorter),
// each on a line of its own; joined, the pieces give the line back. Log text
// is written as text ("&", "<", ">" as entities), cut on the log's own
// characters before it is escaped.

#include <cstdint>

#include "export/anchors.h"
#include "log/log_store.h"

namespace tesvon::platform {
class LineFileWriter;
}  // namespace tesvon::platform

namespace tesvon::exporting {

// The section of document k, its names taken from `anchors` (NumberAnchors
// of the same log). The forms without them number the log's anchors
// themselves, a walk over every document. REQUIRES: 1 <= k <= DocCount,
// lineWidth >= 1.
void WriteDocSection(const log::LogStore& store, std::int64_t k, std::int64_t lineWidth,
                     const PageAnchors& anchors, platform::LineFileWriter& page);
void WriteDocSection(const log::LogStore& store, std::int64_t k, std::int64_t lineWidth,
                     platform::LineFileWriter& page);

// The number of bytes WriteDocSection writes for document k, worked out
// without writing them. REQUIRES: as WriteDocSection.
std::uint64_t DocSectionBytes(const log::LogStore& store, std::int64_t k, std::int64_t lineWidth,
                              const PageAnchors& anchors);
std::uint64_t DocSectionBytes(const log::LogStore& store, std::int64_t k, std::int64_t lineWidth);

}  // namespace tesvon::exporting
