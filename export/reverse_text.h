#pragma once
// The reverse text file, ReadPath + ".R" (named SourcePath + ".R" in its
// outcome): the documents' lines, last
// document first, each document's lines in file order, each line exactly as
// loaded and ended with CR LF. The preamble is left out; nothing is added.

#include "export/output_file.h"
#include "log/log_store.h"

namespace tesvon::exporting {

// With no log loaded the outcome is NothingLoaded. The store is only read.
ExportOutcome ExportReverseText(const log::LogStore& store);
// The same, written to `output` instead of beside the log.
ExportOutcome ExportReverseText(const log::LogStore& store, const OutputFile& output);

}  // namespace tesvon::exporting
