#include "export/index_rows.h"

#include "platform/numbers.h"
#include "platform/text.h"

namespace tesvon::exporting {

using platform::CharCount;
using platform::SliceChars;

std::string FormatIndexRow(const log::LogStore& store, std::int64_t k,
                           HtmlOrder order, const BandScale& scale) {
  const std::string_view band = BandColor(store, scale, k);
  const std::int64_t headerLine = store.DocStart[k - 1];
  const std::string_view h = store.LogLines(headerLine);
  const std::string_view s = store.LogLines(headerLine + 1);
  const std::string_view number = SliceChars(h, 1, 3);
  const std::int64_t secondChars = CharCount(s);

  std::string row;
  row.reserve(h.size() + s.size() + 256);
  row += "<TR><TH BGCOLOR=\"#88DDFF\"><A HREF = \"#";
  row += number;
  row += "\">";
  row += platform::LeftChars(h, 3);
  row += "</A><A NAME =\"#00";
  row += number;
  row += "\"></A>\r\n</TH>\r\n<TH>";
  row += SliceChars(h, 7, 8);
  row += "</TH>\r\n<TH ALIGN=LEFT>";
  row += SliceChars(h, 17, 5);
  row += "</TH>\r\n<TH ";
  row += band;
  row += ">";
  row += SliceChars(h, 23, 6);
  row += "</TH>\r\n<TH ALIGN=LEFT>";
  row += SliceChars(h, 30, CharCount(h) - 29);
  row += "</TH></TR>\r\n<TR><TH></TH><TH>";
  row += SliceChars(s, 7, 8);
  row += "</TH>";
  if (secondChars <= 20) {
    row += "</TR>";
    return row;
  }
  row += "<TH ALIGN=LEFT>";
  row += SliceChars(s, 22, secondChars - 21);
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

std::string FormatIndexRow(const log::LogStore& store, std::int64_t k,
                           HtmlOrder order) {
  return FormatIndexRow(store, k, order, MakeBandScale(store));
}

}  // namespace tesvon::exporting
