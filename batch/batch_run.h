#pragma once
// One run of the batch tool over its LOGs, through the same core calls as
// the window's commands.

#include "batch/command_line.h"
#include "platform/dialogs.h"

namespace tesvon::batch {

// Loads each LOG (opened by its name as given, named in messages by its
// absolute form, links left as they are) and runs the exports after each
// successful load. A LOG that
// cannot be read has its exports skipped, so the previous log's files are
// not written again. Returns the exit status: 0 when every step succeeded,
// 1 when a load or an export failed or an export found nothing loaded.
// REQUIRES: line.action == Action::Convert.
int RunBatch(const CommandLine& line, platform::Dialogs& dialogs);

}  // namespace tesvon::batch
