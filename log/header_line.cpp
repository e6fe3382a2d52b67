#include "log/header_line.h"

#include "platform/text.h"

namespace tesvon::log {
namespace {

template <platform::Encoding kEncoding>
bool PassesColumns(std::string_view line, std::int64_t chars) {
  // One walk over the first columns; a tested column must be a single byte.
  std::size_t i = 0;
  for (const std::string_view set : HeaderColumns) {
    if (i >= line.size()) return false;
    const std::size_t width = platform::CharBytesAt(line, i, kEncoding);
    if (!set.empty() && (width != 1 || set.find(line[i]) == std::string_view::npos)) return false;
    i += width;
  }
  return chars > HeaderShortLimit;
}

}  // namespace

bool IsHeaderCandidate(std::string_view line, platform::Encoding encoding) {
  return IsHeaderCandidate(line, platform::CharCount(line, encoding), encoding);
}

bool IsHeaderCandidate(std::string_view line, std::int64_t chars, platform::Encoding encoding) {
  switch (encoding) {
    case platform::Encoding::Utf8:
      return PassesColumns<platform::Encoding::Utf8>(line, chars);
    case platform::Encoding::EucJp:
      return PassesColumns<platform::Encoding::EucJp>(line, chars);
    case platform::Encoding::ShiftJis:
      break;
  }
  return PassesColumns<platform::Encoding::ShiftJis>(line, chars);
}

}  // namespace tesvon::log
