/*
 * Turns an export's file steps into messages and an ExportOutcome: call BeginOutput first, write,
 * then FinishOutput. A failed create or close shows one critical message naming the path and the
 * writer's error.
 */
#include "export/report.h"

#include "platform/messages.h"

namespace tesvon::exporting {
namespace {

// Reads file.error() just after the failing create or close, so the message gives that call's
// reason.
void ReportNotWritten(const platform::LineFileWriter& file,
                      const std::string& path, platform::Dialogs& dialogs) {
  dialogs.ShowMessage(path + "を作成できませんでした。" +
                          platform::DescribeError(file.error()),
                      platform::MessageIcon::Critical);
}

}  // namespace

ExportOutcome ReportNothingLoaded(platform::Dialogs& dialogs) {
  dialogs.ShowMessage("ファイルが読み込まれていません。");
  return ExportOutcome::NothingLoaded;
}

bool BeginOutput(platform::LineFileWriter& file, const std::string& path,
                 platform::Dialogs& dialogs) {
  if (file.create(path)) return true;
  ReportNotWritten(file, path, dialogs);
  return false;
}

ExportOutcome FinishOutput(platform::LineFileWriter& file,
                           const std::string& path, platform::Dialogs& dialogs) {
  // The success message comes only after the close succeeds.
  if (!file.close()) {
    ReportNotWritten(file, path, dialogs);
    return ExportOutcome::Failed;
  }
  dialogs.ShowMessage(path + "を作成しました");
  return ExportOutcome::Written;
}

}  // namespace tesvon::exporting
