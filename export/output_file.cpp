#include "export/report.h"

#include <cerrno>
#include <new>

#include "platform/messages.h"

namespace tesvon::exporting {
namespace {

ExportOutcome ReportNotWritten(const std::string& shown, int error, platform::Dialogs& dialogs) {
  dialogs.ShowMessage(platform::NotWrittenText(shown, error), platform::MessageIcon::Critical);
  return ExportOutcome::Failed;
}

}  // namespace

ExportOutcome ReportNothingLoaded(platform::Dialogs& dialogs) {
  dialogs.ShowMessage(platform::NothingLoadedText);
  return ExportOutcome::NothingLoaded;
}

ExportOutcome WriteOutput(const std::string& path, const std::string& shown,
                          platform::Dialogs& dialogs,
                          const std::function<void(platform::LineFileWriter&)>& write) {
  platform::LineFileWriter file;
  try {
    if (!file.create(path)) return ReportNotWritten(shown, file.error(), dialogs);
    write(file);
  } catch (const std::bad_alloc&) {
    // Whatever the export had built is freed by now; the temporary file goes
    // before the message, which may wait for the user.
    file.discard();
    return ReportNotWritten(shown, ENOMEM, dialogs);
  }
  if (!file.close()) return ReportNotWritten(shown, file.error(), dialogs);
  dialogs.ShowMessage(platform::WrittenText(shown));
  return ExportOutcome::Written;
}

}  // namespace tesvon::exporting
