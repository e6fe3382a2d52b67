#include "export/reverse_text.h"

#include "platform/line_file_writer.h"

namespace tesvon::exporting {

ExportOutcome ExportReverseText(const log::LogStore& store,
                                platform::Dialogs& dialogs) {
  if (store.LineTotal == 0) return ReportNothingLoaded(dialogs);

  const std::string path = store.SourcePath + ".R";
  platform::LineFileWriter file;
  if (!BeginOutput(file, path, dialogs)) return ExportOutcome::Failed;
  for (std::int64_t k = store.DocCount; k >= 1; --k) {
    for (std::int64_t j = store.DocStart[k - 1]; j < store.DocStart[k]; ++j)
      file.writeLine(store.LogLines(j));
  }
  return FinishOutput(file, path, dialogs);
}

}  // namespace tesvon::exporting
