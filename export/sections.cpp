#include "export/sections.h"

#include <cstring>
#include <string>

#include "export/html_text.h"
#include "export/page_words.h"
#include "platform/line_file_writer.h"
#include "text/sjis_blocks.h"
#include "text/text.h"

namespace tesvon::exporting {
namespace {

// A section's fixed texts, held once for its writing and for its size.
constexpr std::string_view Open = "<HR>\r\n<H4><A NAME = \"";
constexpr std::string_view AnchorEnd = "\">";
constexpr std::string_view AfterHeader = "</A><BR>";
constexpr std::string_view AfterKey = "</H4>\r\n";
constexpr std::string_view PieceEnd = "<BR>\r\n";
constexpr std::string_view BackOpen = "<A HREF = \"#00";
constexpr std::string_view BackMiddle = "\">";
constexpr std::string_view BackEnd = "</A>\r\n";

template <int (*Select)(std::uint64_t, int), typename Scanner>
void WriteBodyLine(std::string_view line, std::int64_t chars, std::int64_t lineWidth,
                   const Scanner& fresh, platform::LineFileWriter& page) {
  const auto writePiece = [&page](std::string_view piece) {
    // A piece of any usual length is escaped straight into the page's
    // buffer, its line end after it, in one pass over its bytes.
    constexpr std::size_t InPlaceLimit = std::size_t{64} << 10;
    if (piece.size() <= InPlaceLimit) {
      if (char* room = page.Room(EscapedRoom(piece.size()))) {
        char* end = EscapeLogTextInto(room, piece);
        // EscapedRoom leaves more than a line end to spare.
        std::memcpy(end, PieceEnd.data(), PieceEnd.size());
        page.Commit(static_cast<std::size_t>(end - room) + PieceEnd.size());
        return;
      }
    }
    WriteHtmlText(page, piece);
    page.Write(PieceEnd);
  };
  // A line of lineWidth characters or fewer (the empty line included) is its
  // own single piece.
  if (chars <= lineWidth) {
    writePiece(line);
    return;
  }
  // The cut counts the log's own characters; only then is each piece
  // escaped, so that "&lt;" still shows as one character of the piece.
  text::ForEachPieceWith<Select>(fresh, line, lineWidth, chars, writePiece);
}

// Lines [first, next) of the log as body lines, cut on the characters of
// the encoding of `Scanner`.
template <int (*Select)(std::uint64_t, int), typename Scanner>
inline void WriteBodyLinesWith(const log::LogStore& store, std::int64_t first, std::int64_t next,
                               std::int64_t lineWidth, platform::LineFileWriter& page) {
  // The block classifier is looked up once here rather than for each of the
  // many lines that are cut.
  const Scanner fresh;
  for (std::int64_t i = first; i < next; ++i)
    WriteBodyLine<Select>(store.LogLines(i), store.LogLines.Chars(i), lineWidth, fresh, page);
}

template <int (*Select)(std::uint64_t, int) = text::sjis_blocks::NthBit>
inline void WriteBodyLines(const log::LogStore& store, std::int64_t first, std::int64_t next,
                           std::int64_t lineWidth, platform::LineFileWriter& page) {
  switch (store.LogEncoding) {
    case text::Encoding::Utf8:
      WriteBodyLinesWith<Select, text::utf8_blocks::BlockScanner>(store, first, next, lineWidth,
                                                                  page);
      return;
    case text::Encoding::EucJp:
      WriteBodyLinesWith<Select, text::eucjp_blocks::BlockScanner>(store, first, next, lineWidth,
                                                                   page);
      return;
    case text::Encoding::ShiftJis:
      break;
  }
  WriteBodyLinesWith<Select, text::sjis_blocks::BlockScanner>(store, first, next, lineWidth, page);
}

#if defined(TESVON_POPCOUNT_BUILD)
TESVON_WITH_POPCOUNT void WriteBodyLinesWithPopcount(const log::LogStore& store, std::int64_t first,
                                                     std::int64_t next, std::int64_t lineWidth,
                                                     platform::LineFileWriter& page) {
  WriteBodyLines(store, first, next, lineWidth, page);
}
#endif

#if defined(TESVON_PDEP_BUILD)
TESVON_WITH_PDEP void WriteBodyLinesWithPdep(const log::LogStore& store, std::int64_t first,
                                             std::int64_t next, std::int64_t lineWidth,
                                             platform::LineFileWriter& page) {
  WriteBodyLines<text::sjis_blocks::NthBitPdep>(store, first, next, lineWidth, page);
}
#endif

// Cutting lines into pieces counts characters and finds the one each piece
// ends before: a little faster with POPCNT, and with PDEP.
void WriteBody(const log::LogStore& store, std::int64_t first, std::int64_t next,
               std::int64_t lineWidth, platform::LineFileWriter& page) {
#if defined(TESVON_PDEP_BUILD)
  if (text::sjis_blocks::HasFastPdep()) {
    WriteBodyLinesWithPdep(store, first, next, lineWidth, page);
    return;
  }
#endif
#if defined(TESVON_POPCOUNT_BUILD)
  if (text::sjis_blocks::HasPopcount()) {
    WriteBodyLinesWithPopcount(store, first, next, lineWidth, page);
    return;
  }
#endif
  WriteBodyLines(store, first, next, lineWidth, page);
}

// The escaped size of t.
std::uint64_t HtmlTextBytes(std::string_view t) { return t.size() + EscapeGrowth(t); }

}  // namespace

void WriteDocSection(const log::LogStore& store, std::int64_t k, std::int64_t lineWidth,
                     const PageAnchors& anchors, platform::LineFileWriter& page) {
  const std::int64_t first = store.DocStart[k - 1];
  const std::int64_t next = store.DocStart[k];
  const std::string_view header = store.LogLines(first);
  const std::string_view number = DocNumber(store, k);
  const std::string suffix = anchors.Suffix(k);

  page.Write(Open);
  WriteHtmlText(page, number);
  page.Write(suffix);
  page.Write(AnchorEnd);
  WriteHtmlText(page, header);
  page.Write(AfterHeader);
  WriteHtmlText(page, store.LogLines(first + 1));
  page.Write(AfterKey);
  WriteBody(store, first + 2, next, lineWidth, page);
  page.Write(BackOpen);
  WriteHtmlText(page, number);
  page.Write(suffix);
  page.Write(BackMiddle);
  page.Write(BackLinkWordIn(store.LogEncoding));
  page.Write(BackEnd);
}

void WriteDocSection(const log::LogStore& store, std::int64_t k, std::int64_t lineWidth,
                     platform::LineFileWriter& page) {
  WriteDocSection(store, k, lineWidth, NumberAnchors(store), page);
}

std::uint64_t DocSectionBytes(const log::LogStore& store, std::int64_t k, std::int64_t lineWidth,
                              const PageAnchors& anchors) {
  const std::int64_t first = store.DocStart[k - 1];
  const std::int64_t next = store.DocStart[k];
  const std::string_view header = store.LogLines(first);
  // The number and its suffix, in the name and in the back link.
  const std::uint64_t name = HtmlTextBytes(DocNumber(store, k)) + anchors.Suffix(k).size();

  std::uint64_t bytes = Open.size() + name + AnchorEnd.size() + HtmlTextBytes(header) +
                        AfterHeader.size() + HtmlTextBytes(store.LogLines(first + 1)) +
                        AfterKey.size() + BackOpen.size() + name + BackMiddle.size() +
                        BackLinkWordIn(store.LogEncoding).size() + BackEnd.size();
  if (first + 2 >= next) return bytes;
  // The body lines lie one after the other in the log, with nothing but
  // their line ends between them, which escaping leaves alone: the markup of
  // all of them is counted in one go.
  const std::string_view firstBody = store.LogLines(first + 2);
  const std::string_view lastBody = store.LogLines(next - 1);
  bytes +=
      EscapeGrowth({firstBody.data(), static_cast<std::size_t>(lastBody.data() + lastBody.size() -
                                                               firstBody.data())});
  for (std::int64_t i = first + 2; i < next; ++i) {
    const std::int64_t chars = store.LogLines.Chars(i);
    const std::int64_t pieces = chars <= lineWidth ? 1 : (chars + lineWidth - 1) / lineWidth;
    bytes += store.LogLines(i).size() + static_cast<std::uint64_t>(pieces) * PieceEnd.size();
  }
  return bytes;
}

std::uint64_t DocSectionBytes(const log::LogStore& store, std::int64_t k, std::int64_t lineWidth) {
  return DocSectionBytes(store, k, lineWidth, NumberAnchors(store));
}

}  // namespace tesvon::exporting
