#include "export/index_rows.h"

#include <array>
#include <cstring>

#include "export/html_text.h"
#include "log/header_line.h"
#include "platform/line_file_writer.h"

#include "text/numbers.h"
#include "text/text.h"

namespace tesvon::exporting {
namespace {

// The byte offsets of a line's first columns, found in one walk: an entry
// takes several slices from the start of two lines, and walking the line
// again for each slice was most of an entry's cost. Columns are characters
// of the log's encoding.
template <text::Encoding LineEncoding>
class Columns {
 public:
  static constexpr int Max = 30;

  explicit Columns(std::string_view line) : line_(line) {
    std::size_t i = 0;
    int position = 0;
    for (; position < Max && i < line.size(); ++position) {
      starts_[position] = i;
      i += text::CharBytesAt(line, i, LineEncoding);
    }
    known_ = position;
    for (; position <= Max; ++position) starts_[position] = i;
  }

  // What SliceChars(line, start, n) gives. REQUIRES: start + n - 1 <= Max.
  std::string_view Slice(int start, int n) const {
    const std::size_t begin = starts_[start - 1];
    return line_.substr(begin, starts_[start - 1 + n] - begin);
  }

  // The line from column `start` to its end. REQUIRES: start <= Max.
  std::string_view From(int start) const { return line_.substr(starts_[start - 1]); }

  // True when the line has a character at `position`. REQUIRES: position <= Max.
  bool Has(int position) const { return position <= known_; }

 private:
  std::string_view line_;
  // starts_[p - 1]: the offset of column p, or the line's size past its end.
  std::array<std::size_t, Max + 1> starts_{};
  int known_ = 0;
};

// Where an entry's bytes go: a string of its own, or straight into room in
// the page's buffer. The two give the same bytes.
class StringSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  void Add(std::string_view bytes) { out_ += bytes; }
  void Text(std::string_view t) { AppendHtmlText(out_, t); }

 private:
  std::string& out_;
};

class RoomSink {
 public:
  explicit RoomSink(char* at) : at_(at) {}
  void Add(std::string_view bytes) {
    std::memcpy(at_, bytes.data(), bytes.size());
    at_ += bytes.size();
  }
  // The log's own bytes, which may be read a little past their end.
  void Text(std::string_view t) { at_ = EscapeLogTextInto(at_, t); }
  char* End() const { return at_; }

 private:
  char* at_;
};

// More than an entry needs besides the escaped room of its two lines: its
// fixed texts, band colour and counts, the number's two further copies, its
// anchors' two suffixes, and the whole-register stores of the last escape.
constexpr std::size_t RowFixedRoom = 1024;

template <text::Encoding LineEncoding, typename Sink>
void AddIndexRowIn(const log::LogStore& store, std::int64_t k, HtmlOrder order,
                   const BandScale& scale, std::string_view suffix, std::string_view h,
                   std::string_view s, Sink& row) {
  const Columns<LineEncoding> header(h);
  const Columns<LineEncoding> second(s);
  const auto slice = [](const Columns<LineEncoding>& line, log::HeaderColumn column) {
    return line.Slice(column.first, column.length);
  };
  const std::string_view band = BandColorOf(slice(header, log::BandColumn), scale);
  const std::string_view number = slice(header, log::NumberColumn);

  row.Add("<TR><TH BGCOLOR=\"#88DDFF\"><A HREF = \"#");
  row.Text(number);
  row.Add(suffix);
  row.Add("\">");
  row.Text(number);  // LeftChars(h, 3): the same three characters
  row.Add("</A><A NAME =\"00");
  row.Text(number);
  row.Add(suffix);
  row.Add("\"></A>\r\n</TH>\r\n<TH>");
  row.Text(slice(header, log::CodeColumn));
  row.Add("</TH>\r\n<TH ALIGN=LEFT>");
  row.Text(slice(header, log::DateColumn));
  row.Add("</TH>\r\n<TH ");
  row.Add(band);
  row.Add(">");
  row.Text(slice(header, log::BandColumn));
  row.Add("</TH>\r\n<TH ALIGN=LEFT>");
  row.Text(header.From(log::TitleFrom));
  row.Add("</TH></TR>\r\n<TR><TH></TH><TH>");
  row.Text(slice(second, log::CodeColumn));
  row.Add("</TH>");
  // The short tail for a second line that ends before its text column.
  if (!second.Has(log::SecondLineTextFrom - 1)) {
    row.Add("</TR>");
    return;
  }
  row.Add("<TH ALIGN=LEFT>");
  row.Text(second.From(log::SecondLineTextFrom));
  row.Add("</TH>\r\n<TH ALIGN=LEFT>");
  row.Add(text::IntToText(store.DocLineCount[k]));
  row.Add("</TH>");
  if (order == HtmlOrder::Descending) {
    row.Add("<TH ALIGN=LEFT>");
    row.Add(text::IntToText(store.DocCharCount[k]));
    row.Add("</TH>");
  }
  row.Add("</TR>");
}

// The entry in the log's encoding, looked at once per entry.
template <typename Sink>
void AddIndexRow(const log::LogStore& store, std::int64_t k, HtmlOrder order,
                 const BandScale& scale, std::string_view suffix, std::string_view h,
                 std::string_view s, Sink& row) {
  switch (store.LogEncoding) {
    case text::Encoding::Utf8:
      AddIndexRowIn<text::Encoding::Utf8>(store, k, order, scale, suffix, h, s, row);
      return;
    case text::Encoding::EucJp:
      AddIndexRowIn<text::Encoding::EucJp>(store, k, order, scale, suffix, h, s, row);
      return;
    case text::Encoding::ShiftJis:
      break;
  }
  AddIndexRowIn<text::Encoding::ShiftJis>(store, k, order, scale, suffix, h, s, row);
}

}  // namespace

std::string FormatIndexRow(const log::LogStore& store, std::int64_t k, HtmlOrder order,
                           const BandScale& scale, const PageAnchors& anchors) {
  const std::int64_t headerLine = store.DocStart[k - 1];
  const std::string_view h = store.LogLines(headerLine);
  const std::string_view s = store.LogLines(headerLine + 1);
  std::string row;
  row.reserve(h.size() + s.size() + 256);
  StringSink sink(row);
  AddIndexRow(store, k, order, scale, anchors.Suffix(k), h, s, sink);
  return row;
}

std::string FormatIndexRow(const log::LogStore& store, std::int64_t k, HtmlOrder order,
                           const BandScale& scale) {
  return FormatIndexRow(store, k, order, scale, NumberAnchors(store));
}

std::string FormatIndexRow(const log::LogStore& store, std::int64_t k, HtmlOrder order) {
  return FormatIndexRow(store, k, order, MakeBandScale(store));
}

void WriteIndexRow(const log::LogStore& store, std::int64_t k, HtmlOrder order,
                   const BandScale& scale, const PageAnchors& anchors,
                   platform::LineFileWriter& page) {
  const std::int64_t headerLine = store.DocStart[k - 1];
  const std::string_view h = store.LogLines(headerLine);
  const std::string_view s = store.LogLines(headerLine + 1);
  // Apart from the number, the pieces of the log in an entry are distinct
  // parts of h and s: escaped, they fit EscapedRoom of the two lines.
  const std::size_t room = EscapedRoom(h.size()) + EscapedRoom(s.size()) + RowFixedRoom;
  if (char* at = page.Room(room)) {
    RoomSink sink(at);
    AddIndexRow(store, k, order, scale, anchors.Suffix(k), h, s, sink);
    sink.Add("\r\n");
    page.Commit(static_cast<std::size_t>(sink.End() - at));
    return;
  }
  page.WriteLine(FormatIndexRow(store, k, order, scale, anchors));
}

void PrefetchIndexRow(const log::LogStore& store, std::int64_t k) {
  const std::int64_t headerLine = store.DocStart[k - 1];
  const std::string_view h = store.LogLines(headerLine);
  // The header's first 30 columns may reach into a second cache line.
  __builtin_prefetch(h.data());
  __builtin_prefetch(h.data() + 63);
  __builtin_prefetch(store.LogLines(headerLine + 1).data());
}

}  // namespace tesvon::exporting
