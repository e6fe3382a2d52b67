#pragma once
// The reverse text file, ReadPath + ".R" (named SourcePath + ".R" in its
// message): the documents' lines, last
// document first, each document's lines in file order, each line exactly as
// loaded and ended with CR LF. The preamble is left out; nothing is added.

#include "export/report.h"
#include "log/log_store.h"
#include "platform/dialogs.h"

namespace tesvon::exporting {

ExportOutcome ExportReverseText(const log::LogStore& store, platform::Dialogs& dialogs);
// The same, written to `output` instead of beside the log.
ExportOutcome ExportReverseText(const log::LogStore& store, const OutputFile& output,
                                platform::Dialogs& dialogs);

}  // namespace tesvon::exporting
