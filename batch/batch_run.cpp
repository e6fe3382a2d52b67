#include "batch/batch_run.h"

#include <filesystem>
#include <system_error>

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
    // Not canonical: the window's open dialog hands over the path the user
    // went through, links included, and the outputs are named after it.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(log, error);
    if (error) {
      // Only when the current folder is gone; the loader would say the same.
      log::ReportUnreadable(log, error.value(), dialogs);
      status = 1;
      continue;
    }
    if (!log::LoadLogFile(store, absolute.string(), dialogs)) {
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
