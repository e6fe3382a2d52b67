#include "export/index_rows.h"

#include <array>

#include "export/html_text.h"

#include "platform/numbers.h"
#include "platform/text.h"

namespace tesvon::exporting {
namespace {

// The byte offsets of a line's first columns, found in one walk: an entry
// takes several slices from the start of two lines, and walking the line
// again for each slice was most of an entry's cost.
class Columns {
 public:
  static constexpr int kMax = 30;

  explicit Columns(std::string_view line) : line_(line) {
    std::size_t i = 0;
    int position = 0;
    for (; position < kMax && i < line.size(); ++position) {
      starts_[position] = i;
      i += platform::CharBytesAt(line, i);
    }
    known_ = position;
    for (; position <= kMax; ++position) starts_[position] = i;
  }

  // What SliceChars(line, start, n) gives. REQUIRES: start + n - 1 <= kMax.
  std::string_view Slice(int start, int n) const {
    const std::size_t begin = starts_[start - 1];
    return line_.substr(begin, starts_[start - 1 + n] - begin);
  }

  // The line from column `start` to its end. REQUIRES: start <= kMax.
  std::string_view From(int start) const { return line_.substr(starts_[start - 1]); }

  // True when the line has a character at `position`. REQUIRES: position <= kMax.
  bool Has(int position) const { return position <= known_; }

 private:
  std::string_view line_;
  // starts_[p - 1]: the offset of column p, or the line's size past its end.
  std::array<std::size_t, kMax + 1> starts_{};
  int known_ = 0;
};

}  // namespace

std::string FormatIndexRow(const log::LogStore& store, std::int64_t k, HtmlOrder order,
                           const BandScale& scale) {
  const std::int64_t headerLine = store.DocStart[k - 1];
  const std::string_view h = store.LogLines(headerLine);
  const std::string_view s = store.LogLines(headerLine + 1);
  const Columns header(h);
  const Columns second(s);
  const std::string_view band = BandColorOf(header.Slice(23, 6), scale);
  const std::string_view number = header.Slice(1, 3);

  std::string row;
  row.reserve(h.size() + s.size() + 256);
  const auto text = [&row](std::string_view t) { AppendHtmlText(row, t); };
  row += "<TR><TH BGCOLOR=\"#88DDFF\"><A HREF = \"#";
  text(number);
  row += "\">";
  text(number);  // LeftChars(h, 3): the same three characters
  row += "</A><A NAME =\"00";
  text(number);
  row += "\"></A>\r\n</TH>\r\n<TH>";
  text(header.Slice(7, 8));
  row += "</TH>\r\n<TH ALIGN=LEFT>";
  text(header.Slice(17, 5));
  row += "</TH>\r\n<TH ";
  row += band;
  row += ">";
  text(header.Slice(23, 6));
  row += "</TH>\r\n<TH ALIGN=LEFT>";
  text(header.From(30));
  row += "</TH></TR>\r\n<TR><TH></TH><TH>";
  text(second.Slice(7, 8));
  row += "</TH>";
  // The short tail for a second line of 20 characters or fewer.
  if (!second.Has(21)) {
    row += "</TR>";
    return row;
  }
  row += "<TH ALIGN=LEFT>";
  text(second.From(22));
  row += "</TH>\r\n<TH ALIGN=LEFT>";
  row += platform::IntToText(store.DocLineCount[k]);
  row += "</TH>";
  if (order == HtmlOrder::Descending) {
    row += "<TH ALIGN=LEFT>";
    row += platform::IntToText(store.DocCharCount[k]);
    row += "</TH>";
  }
  row += "</TR>";
  return row;
}

void PrefetchIndexRow(const log::LogStore& store, std::int64_t k) {
  const std::int64_t headerLine = store.DocStart[k - 1];
  const std::string_view h = store.LogLines(headerLine);
  // The header's first 30 columns may reach into a second cache line.
  __builtin_prefetch(h.data());
  __builtin_prefetch(h.data() + 63);
  __builtin_prefetch(store.LogLines(headerLine + 1).data());
}

std::string FormatIndexRow(const log::LogStore& store, std::int64_t k, HtmlOrder order) {
  return FormatIndexRow(store, k, order, MakeBandScale(store));
}

}  // namespace tesvon::exporting
