#pragma once
// What both exports share: their outcome, and how they tell the user.

#include <string>

#include "platform/dialogs.h"
#include "platform/line_file_writer.h"

namespace tesvon::exporting {

enum class ExportOutcome {
  Written,        // the file is in place and reported
  NothingLoaded,  // no log (or an empty one) is loaded; nothing was touched
  Failed,         // refused or not writable; an earlier file is unchanged
};

// "ファイルが読み込まれていません。"
ExportOutcome ReportNothingLoaded(platform::Dialogs& dialogs);

// Starts the output file; on failure reports it and returns false.
bool BeginOutput(platform::LineFileWriter& file, const std::string& path,
                 platform::Dialogs& dialogs);

// Puts the written file in place and reports "<path>を作成しました", or
// reports why it could not be written.
ExportOutcome FinishOutput(platform::LineFileWriter& file,
                           const std::string& path, platform::Dialogs& dialogs);

}  // namespace tesvon::exporting
