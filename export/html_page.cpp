#include "export/html_page.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>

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

// Pages of fewer lines are written by one thread: a second one costs more
// than it saves.
constexpr std::int64_t kSplitPageFrom = std::int64_t{1} << 16;

// Document number at position p (0-based) of the export's order.
std::int64_t DocumentAt(const log::LogStore& store, HtmlOrder order, std::int64_t p) {
  return order == HtmlOrder::Ascending ? p + 1 : store.DocCount - p;
}

// The position in the export's order from which the documents hold about
// the second half of the documents' lines.
std::int64_t MiddlePosition(const log::LogStore& store, HtmlOrder order) {
  const std::int64_t n = store.DocCount;
  const std::int64_t half = (store.DocStart[0] + store.LineTotal + 1) / 2;
  // Documents 1..before start before the middle line.
  const auto before = std::lower_bound(store.DocStart.begin(), store.DocStart.begin() + n, half) -
                      store.DocStart.begin();
  const std::int64_t middle = order == HtmlOrder::Ascending ? before : n - before;
  return std::clamp<std::int64_t>(middle, 1, n - 1);
}

// The sections in the export's order, then the page end. A large page is
// written in two halves at once when the machine has a second core: the
// second half's sections go to a part of their own, which is then appended
// to the page. The bytes are the same either way.
void WriteSectionsAndEnd(const log::LogStore& store, HtmlOrder order, std::int16_t width,
                         const std::string& path, platform::LineFileWriter& page) {
  auto sections = [&](std::int64_t from, std::int64_t to, platform::LineFileWriter& out) {
    for (std::int64_t p = from; p < to; ++p)
      WriteDocSection(store, DocumentAt(store, order, p), width, out);
  };
  const std::int64_t n = store.DocCount;
  platform::LineFileWriter part;
  std::thread helper;
  std::exception_ptr helperFailure;
  std::int64_t middle = n;
  if (n >= 2 && store.LineTotal >= kSplitPageFrom && std::thread::hardware_concurrency() > 1 &&
      part.create(path)) {
    middle = MiddlePosition(store, order);
    try {
      helper = std::thread([&] {
        try {
          sections(middle, n, part);
        } catch (...) {
          helperFailure = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      middle = n;  // no thread to be had: one writes it all
    }
  }
  std::exception_ptr failure;
  try {
    sections(0, middle, page);
  } catch (...) {
    failure = std::current_exception();
  }
  if (helper.joinable()) helper.join();
  if (failure) std::rethrow_exception(failure);
  if (helperFailure) std::rethrow_exception(helperFailure);
  if (middle < n) page.append(part);
  page.writeLine("</BODY>");
  page.writeLine("</HTML>");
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

std::string WidthRefusedMessage() { return platform::WidthRefusedText(MinLineWidth, MaxLineWidth); }

std::optional<std::int16_t> LineWidthFromText(std::string_view widthText) {
  const auto width = platform::TextToInt16(widthText);
  if (!width || *width < MinLineWidth || *width > MaxLineWidth) return std::nullopt;
  return width;
}

ExportOutcome ExportHtml(const log::LogStore& store, HtmlOrder order, std::string_view widthText,
                         platform::Dialogs& dialogs) {
  return ExportHtml(store, order, widthText,
                    OutputFile{store.ReadPath + ".htm", store.SourcePath + ".htm"}, dialogs);
}

ExportOutcome ExportHtml(const log::LogStore& store, HtmlOrder order, std::string_view widthText,
                         const OutputFile& output, platform::Dialogs& dialogs) {
  if (store.LineTotal == 0) return ReportNothingLoaded(dialogs);

  // Checked before the page is opened, so a bad width never leaves a
  // half-written page behind.
  const auto width = LineWidthFromText(widthText);
  if (!width) {
    dialogs.ShowMessage(WidthRefusedMessage(), platform::MessageIcon::Critical);
    return ExportOutcome::Failed;
  }

  return WriteOutput(output.path, output.shown, dialogs, [&](platform::LineFileWriter& page) {
    WriteHtmlHead(store, page);
    if (store.DocCount > 0) {
      const BandScale scale = MakeBandScale(store);
      ForEachDocument(store, order, [&](std::int64_t k) {
        page.writeLine(FormatIndexRow(store, k, order, scale));
      });
    }
    page.writeLine("</TABLE>");
    WriteSectionsAndEnd(store, order, *width, output.path, page);
  });
}

}  // namespace tesvon::exporting
