#include "export/reverse_text.h"

#include "platform/line_file_writer.h"

namespace tesvon::exporting {

ExportOutcome ExportReverseText(const log::LogStore& store,
                                platform::Dialogs& dialogs) {
  return ExportReverseText(store, OutputFile{store.ReadPath + ".R", store.SourcePath + ".R"},
                           dialogs);
}

ExportOutcome ExportReverseText(const log::LogStore& store, const OutputFile& output,
                                platform::Dialogs& dialogs) {
  if (store.LineTotal == 0) return ReportNothingLoaded(dialogs);

  return WriteOutput(output.path, output.shown, dialogs,
                     [&](platform::LineFileWriter& file) {
                       for (std::int64_t k = store.DocCount; k >= 1; --k) {
                         for (std::int64_t j = store.DocStart[k - 1];
                              j < store.DocStart[k]; ++j)
                           file.writeLine(store.LogLines(j));
                       }
                     });
}

}  // namespace tesvon::exporting
