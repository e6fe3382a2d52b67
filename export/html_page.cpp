#include "export/html_page.h"

#include "export/html_text.h"
#include "export/index_rows.h"
#include "export/sections.h"
#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/text.h"

namespace tesvon::exporting {
namespace {

// Calls visit(k) for every document in the export's order.
template <typename Visit>
void ForEachDocument(const log::LogStore& store, HtmlOrder order, Visit visit) {
  if (order == HtmlOrder::Ascending) {
    for (std::int64_t k = 1; k <= store.DocCount; ++k) visit(k);
  } else {
    for (std::int64_t k = store.DocCount; k >= 1; --k) visit(k);
  }
}

}  // namespace

void WriteHtmlHead(const log::LogStore& store, platform::LineFileWriter& page) {
  page.writeLine("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">");
  page.writeLine("<HTML>");
  page.writeLine("<HEAD>");
  page.write("<TITLE>");
  WriteHtmlText(page, platform::Utf8ToCp932(store.SourcePath));
  page.writeLine("</TITLE>");
  page.writeLine("</HEAD>");
  page.writeLine(
      "<BODY BGCOLOR=\"#FFFFFF\"TEXT=\"#000000\"LINK=\"#0000FF\""
      "VLINK=\"#0000FF\"ALINK=\"#808000\">");
  page.writeLine("<HR>");
  page.writeLine("<TABLE BORDER=1>");
  page.writeLine(platform::PageCaptionLine);
}

std::string WidthRefusedMessage() {
  return platform::WidthRefusedText(MinLineWidth, MaxLineWidth);
}

std::optional<std::int16_t> LineWidthFromText(std::string_view widthText) {
  const auto width = platform::TextToInt16(widthText);
  if (!width || *width < MinLineWidth || *width > MaxLineWidth) return std::nullopt;
  return width;
}

ExportOutcome ExportHtml(const log::LogStore& store, HtmlOrder order,
                         std::string_view widthText,
                         platform::Dialogs& dialogs) {
  return ExportHtml(store, order, widthText,
                    OutputFile{store.ReadPath + ".htm", store.SourcePath + ".htm"}, dialogs);
}

ExportOutcome ExportHtml(const log::LogStore& store, HtmlOrder order,
                         std::string_view widthText, const OutputFile& output,
                         platform::Dialogs& dialogs) {
  if (store.LineTotal == 0) return ReportNothingLoaded(dialogs);

  // Checked before the page is opened, so a bad width never leaves a
  // half-written page behind.
  const auto width = LineWidthFromText(widthText);
  if (!width) {
    dialogs.ShowMessage(WidthRefusedMessage(), platform::MessageIcon::Critical);
    return ExportOutcome::Failed;
  }

  return WriteOutput(
      output.path, output.shown, dialogs,
      [&](platform::LineFileWriter& page) {
        WriteHtmlHead(store, page);
        if (store.DocCount > 0) {
          const BandScale scale = MakeBandScale(store);
          ForEachDocument(store, order, [&](std::int64_t k) {
            page.writeLine(FormatIndexRow(store, k, order, scale));
          });
        }
        page.writeLine("</TABLE>");
        ForEachDocument(store, order, [&](std::int64_t k) {
          WriteDocSection(store, k, *width, page);
        });
        page.writeLine("</BODY>");
        page.writeLine("</HTML>");
      });
}

}  // namespace tesvon::exporting
