#include "log/header_line.h"

#include "platform/text.h"

namespace tesvon::log {

bool IsHeaderCandidate(std::string_view line) {
  return IsHeaderCandidate(line, platform::CharCount(line));
}

bool IsHeaderCandidate(std::string_view line, std::int64_t chars) {
  // One walk over the first columns; a tested column must be a single byte.
  std::size_t i = 0;
  for (const std::string_view set : HeaderColumns) {
    if (i >= line.size()) return false;
    const std::size_t width = platform::CharBytesAt(line, i);
    if (!set.empty() && (width != 1 || set.find(line[i]) == std::string_view::npos)) return false;
    i += width;
  }
  return chars > HeaderShortLimit;
}

}  // namespace tesvon::log
