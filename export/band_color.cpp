/*
 * Colours an index entry by its document's band value: MakeBandScale takes the minimum and a width
 * once over all documents, BandColor slices the six characters from column 23 of a header, and
 * BandColorOf places the number read from them in one of twelve attribute texts.
 */
#include "export/band_color.h"

#include <algorithm>
#include <array>

#include "text/numbers.h"
#include "text/text.h"

namespace tesvon::exporting {
namespace {

constexpr std::array<std::string_view, 12> BandTexts = {
    "BGCOLOR=\"#00EEFF\"", "BGCOLOR=\"#00DDFF\"", "BGCOLOR=\"#00CCFF\"", "BGCOLOR=\"#00BBFF\"",
    "BGCOLOR=\"#00AAFF\"", "BGCOLOR=\"#0099FF\"", "BGCOLOR=\"#0088FF\"", "BGCOLOR=\"#0077FF\"",
    "BGCOLOR=\"#0077EE\"", "BGCOLOR=\"#0077DD\"", "BGCOLOR=\"#0077CC\"", "BGCOLOR=\"#0077AA\"",
};

}  // namespace

BandScale MakeBandScale(const log::LogStore& store) {
  // DocBandValue is read from index 1 up to DocCount, so both bounds start at document 1.
  std::int64_t maximum = store.DocBandValue[1];
  std::int64_t minimum = store.DocBandValue[1];
  for (std::int64_t i = 1; i <= store.DocCount; ++i) {
    maximum = std::max(maximum, store.DocBandValue[i]);
    minimum = std::min(minimum, store.DocBandValue[i]);
  }
  const double spread = static_cast<double>(maximum - minimum);
  // With minimum 100 and maximum 340, the spread 240 / 12 gives width 20; the width is 0 when
  // rounding yields nothing.
  return {minimum, text::RoundHalfEven(spread / 12).value_or(0)};
}

std::string_view BandColor(const log::LogStore& store, const BandScale& scale, std::int64_t k) {
  const std::string_view header = store.LogLines(store.DocStart[k - 1]);
  return BandColorOf(text::SliceChars(header, 23, 6, store.LogEncoding), scale);
}

std::string_view BandColorOf(std::string_view valueColumns, const BandScale& scale) {
  const double value = text::LeadingNumber(valueColumns);
  // With minimum 100 and width 20, the value 120 lies in both band 1 and band 2 and takes band 1,
  // since the first match wins; 340 is above band 11's upper bound, 320, and falls to
  // BandTexts[11].
  for (std::int64_t j = 1; j <= 11; ++j) {
    const auto lower = static_cast<double>(scale.minimum + (j - 1) * scale.width);
    const auto upper = static_cast<double>(scale.minimum + j * scale.width);
    if (lower <= value && value <= upper) return BandTexts[j - 1];
  }
  return BandTexts[11];
}

}  // namespace tesvon::exporting
