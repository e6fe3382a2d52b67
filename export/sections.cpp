#include "export/sections.h"

#include <string>

#include "export/html_text.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace tesvon::exporting {
namespace {

void WriteBodyLine(std::string_view line, std::int64_t chars, std::int64_t lineWidth,
                   platform::LineFileWriter& page) {
  // Most lines hold no markup at all: one look at the whole line settles
  // whether its pieces need escaping.
  const bool hasMarkup = FindMarkupCharacter(line) < line.size();
  const auto writePiece = [&page, hasMarkup](std::string_view piece) {
    if (hasMarkup)
      WriteHtmlText(page, piece);
    else
      page.write(piece);
    page.writeLine("<BR>");
  };
  // A line of lineWidth characters or fewer (the empty line included) is its
  // own single piece.
  if (chars <= lineWidth) {
    writePiece(line);
    return;
  }
  // The cut counts the log's own characters; only then is each piece
  // escaped, so that "&lt;" still shows as one character of the piece.
  platform::ForEachPiece(line, lineWidth, writePiece);
}

}  // namespace

void WriteDocSection(const log::LogStore& store, std::int64_t k, std::int64_t lineWidth,
                     platform::LineFileWriter& page) {
  const std::int64_t first = store.DocStart[k - 1];
  const std::int64_t next = store.DocStart[k];
  const std::string_view header = store.LogLines(first);
  const std::string_view number = platform::SliceChars(header, 1, 3);

  page.writeLine("<HR>");
  page.write("<H4><A NAME = \"");
  WriteHtmlText(page, number);
  page.write("\">");
  WriteHtmlText(page, header);
  page.write("</A><BR>");
  WriteHtmlText(page, store.LogLines(first + 1));
  page.writeLine("</H4>");
  for (std::int64_t i = first + 2; i < next; ++i)
    WriteBodyLine(store.LogLines(i), store.LogLines.Chars(i), lineWidth, page);
  page.write("<A HREF = \"#00");
  WriteHtmlText(page, number);
  page.write("\">");
  page.write(platform::BackLinkWord);
  page.writeLine("</A>");
}

}  // namespace tesvon::exporting
