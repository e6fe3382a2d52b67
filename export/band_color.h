#pragma once
// The background colour of an index entry's band cell: where the number in
// columns 23-28 of a document's header stands among the band values
// (columns 24-28) of all documents.
//
// The range minimum..maximum of the band values is cut into bands of width
// round-half-even(spread / 12). Bands 1 to 11 run from minimum + (j-1)*width
// to minimum + j*width, both bounds inclusive, and the first that holds the
// value wins; band 12 takes every value they leave, including values inside
// the range above band 11. The divisor 12 with only eleven bounded bands is
// the format's own rule, kept as users' pages have always shown it.

#include <cstdint>
#include <string_view>

#include "log/log_store.h"

namespace tesvon::exporting {

// Minimum and band width of one loaded log. Spread and bounds are 64-bit, so
// band values near the ends of the 16-bit range cannot overflow.
struct BandScale {
  std::int64_t minimum = 0;
  std::int64_t width = 0;
};

// REQUIRES: store.DocCount >= 1.
BandScale MakeBandScale(const log::LogStore& store);

// The band attribute text of document k (1..DocCount), such as
// BGCOLOR="#00EEFF", with a scale made once per export.
std::string_view BandColor(const log::LogStore& store, const BandScale& scale, std::int64_t k);

// The same for a header whose columns 23-28 are `valueColumns`, for a caller
// that has sliced them already.
std::string_view BandColorOf(std::string_view valueColumns, const BandScale& scale);

}  // namespace tesvon::exporting
