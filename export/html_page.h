#pragma once
// The HTML page of a loaded log, written to ReadPath + ".htm" and named
// SourcePath + ".htm" in its outcome: the head,
// one index entry per document, "</TABLE>", one section per document in the
// same order, and the page end. Text is in the log's encoding (code page
// 932, UTF-8 or EUC-JP) with CR LF line ends; log text and the path in the
// title are written as text, with "&", "<" and ">" as entities and every
// other byte as it is.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "export/html_order.h"
#include "export/output_file.h"
#include "log/log_store.h"

namespace tesvon::platform {
class LineFileWriter;
}  // namespace tesvon::platform

namespace tesvon::exporting {

inline constexpr std::int64_t MinLineWidth = 1;
inline constexpr std::int64_t MaxLineWidth = 32766;

// The characters per line that widthText (UTF-8) asks for, or nothing when
// the page refuses it (no whole number from MinLineWidth to MaxLineWidth).
// Full-width digits, signs, full stop and ideographic spaces count as their
// ASCII forms, as a Japanese input method types them.
std::optional<std::int16_t> LineWidthFromText(std::string_view widthText);

// When a page is written in two halves at once, on two threads: from
// `fromLines` lines on (and two documents), on a machine with a second core
// unless `anyMachine`. Below the usual 65,536 lines a second thread costs
// more than it saves; a test asks for less, so that small pages take that
// path too.
struct PageSplit {
  std::int64_t fromLines = std::int64_t{1} << 16;
  bool anyMachine = false;
};

// Writes the page beside the log. widthText is the text of the number
// field, read once per export: a text that is no whole number from 1 to
// 32766 is refused (WidthRefused) before any file is opened. With no log
// loaded the outcome is NothingLoaded. The store is only read.
ExportOutcome ExportHtml(const log::LogStore& store, HtmlOrder order, std::string_view widthText);
// The same, written to `output` instead of beside the log; the page's title
// still names the log.
ExportOutcome ExportHtml(const log::LogStore& store, HtmlOrder order, std::string_view widthText,
                         const OutputFile& output, PageSplit split = {});

// The nine head lines, and for a page in UTF-8 or EUC-JP the line that
// says so right after "<HEAD>"; the path in the title is converted to the
// log's encoding and escaped.
void WriteHtmlHead(const log::LogStore& store, platform::LineFileWriter& page);

}  // namespace tesvon::exporting
