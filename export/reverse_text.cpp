#include "export/reverse_text.h"

#include "platform/line_file_writer.h"

namespace tesvon::exporting {
namespace {

// Writes lines [first, next) of the log, each ending in CR LF. Lines that end
// in CR LF in the log already are written together with those line ends, as
// they stand there: a document is then one piece instead of one per line.
void WriteDocument(const log::LogStore& store, std::int64_t first, std::int64_t next,
                   platform::LineFileWriter& file) {
  std::int64_t j = first;
  while (j < next) {
    const char* begin = store.LogLines(j).data();
    std::string_view last = store.LogLines(j);
    // The only line end two bytes long is CR LF.
    for (++j; j < next; ++j) {
      const std::string_view line = store.LogLines(j);
      if (line.data() != last.data() + last.size() + 2) break;
      last = line;
    }
    // The log's bytes stay put while the store is held, which outlasts the
    // writing: they need no copy of their own.
    file.writeLasting({begin, static_cast<std::size_t>(last.data() + last.size() - begin)});
    file.endLine();
  }
}

}  // namespace

ExportOutcome ExportReverseText(const log::LogStore& store, platform::Dialogs& dialogs) {
  return ExportReverseText(store, OutputFile{store.ReadPath + ".R", store.SourcePath + ".R"},
                           dialogs);
}

ExportOutcome ExportReverseText(const log::LogStore& store, const OutputFile& output,
                                platform::Dialogs& dialogs) {
  if (store.LineTotal == 0) return ReportNothingLoaded(dialogs);

  return WriteOutput(output.path, output.shown, dialogs, [&](platform::LineFileWriter& file) {
    for (std::int64_t k = store.DocCount; k >= 1; --k)
      WriteDocument(store, store.DocStart[k - 1], store.DocStart[k], file);
  });
}

}  // namespace tesvon::exporting
