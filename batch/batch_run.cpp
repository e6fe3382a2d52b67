#include "batch/batch_run.h"

#include "export/html_page.h"
#include "export/reverse_text.h"
#include "log/log_loader.h"
#include "log/log_store.h"

namespace tesvon::batch {
namespace {

exporting::ExportOutcome RunExport(Export which, const log::LogStore& store,
                                   const std::string& widthText,
                                   platform::Dialogs& dialogs) {
  switch (which) {
    case Export::Ascending:
      return exporting::ExportHtml(store, exporting::HtmlOrder::Ascending,
                                   widthText, dialogs);
    case Export::Descending:
      return exporting::ExportHtml(store, exporting::HtmlOrder::Descending,
                                   widthText, dialogs);
    case Export::ReverseText:
      return exporting::ExportReverseText(store, dialogs);
  }
  return exporting::ExportOutcome::Failed;
}

}  // namespace

int RunBatch(const CommandLine& line, platform::Dialogs& dialogs) {
  log::LogStore store;
  int status = 0;
  for (const std::string& log : line.logs) {
    // Opened by the name as given; the loader names it by its absolute form.
    if (!log::LoadLogFile(store, log, dialogs)) {
      status = 1;
      continue;
    }
    for (const Export which : line.exports) {
      if (RunExport(which, store, line.widthText, dialogs) !=
          exporting::ExportOutcome::Written)
        status = 1;
    }
  }
  return status;
}

}  // namespace tesvon::batch
