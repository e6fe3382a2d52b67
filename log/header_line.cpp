/*
 * Tests a line against the header columns in a given encoding. Each entry point picks one template
 * instance, which walks the first 28 characters once and then applies the length limit.
 */
#include "log/header_line.h"

#include "text/text.h"

namespace tesvon::log {
namespace {

template <text::Encoding LineEncoding>
bool PassesColumns(std::string_view line, std::int64_t chars) {
  // One walk over the first columns; a tested column must be a single byte.
  std::size_t i = 0;
  for (const std::string_view set : HeaderColumns) {
    // Running out of bytes before all 28 columns are walked fails the line, whatever `chars` says.
    if (i >= line.size()) return false;
    const std::size_t width = text::CharBytesAt(line, i, LineEncoding);
    if (!set.empty() && (width != 1 || set.find(line[i]) == std::string_view::npos)) return false;
    i += width;
  }
  return chars > HeaderShortLimit;
}

}  // namespace

bool IsHeaderCandidate(std::string_view line, text::Encoding encoding) {
  return IsHeaderCandidate(line, text::CharCount(line, encoding), encoding);
}

bool IsHeaderCandidate(std::string_view line, std::int64_t chars, text::Encoding encoding) {
  switch (encoding) {
    case text::Encoding::Utf8:
      return PassesColumns<text::Encoding::Utf8>(line, chars);
    case text::Encoding::EucJp:
      return PassesColumns<text::Encoding::EucJp>(line, chars);
    case text::Encoding::ShiftJis:
      break;
  }
  // Shift_JIS, and any value outside the listed cases, reach this walk.
  return PassesColumns<text::Encoding::ShiftJis>(line, chars);
}

}  // namespace tesvon::log
