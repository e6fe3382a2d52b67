#pragma once
// Loading a log file into the store.
//
// The log format: a preamble, then documents, each opened by a header line
// (log/header_line.h). A line that passes the column test but is not
// followed by a line holding the search key opens nothing; the line after a
// candidate is never tested itself and never tallied.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "log/header_line.h"
#include "log/load_outcome.h"
#include "log/log_store.h"
#include "platform/line_file_reader.h"

namespace tesvon::log {

// Adds the reader's next line to the store as line LineTotal + 1 and
// returns it. REQUIRES: store.LogLines was Reset with reader.Buffer().
std::string_view ReadNextLine(LogStore& store, platform::LineFileReader& reader);

// Loads `path` into a fresh store and swaps it in. The log is read as
// Shift_JIS when it holds a document under the Shift_JIS rules, else as
// UTF-8 when it holds one under the UTF-8 rules, else as EUC-JP when it
// holds one under those, else as Shift_JIS; the store keeps the encoding.
// The file is opened by `path` as given (ReadPath); SourcePath and the
// outcome name its absolute form (`path` itself when the current folder is
// gone). When the file cannot be read, is no regular file, or memory runs
// out while it is loaded, the store keeps the previous log whole (its paths
// included) and the outcome names the reason. A `watcher` is told about the
// reading of a large log too, after the loader has done its own work on
// each stretch: for tests that change the file while it is read.
LoadOutcome LoadLogFile(LogStore& store, const std::string& path,
                        platform::ReadListener* watcher = nullptr);

// Fills a fresh store's lines and document index from a file's bytes read
// in `encoding` (a UTF-8 byte order mark at the start belongs to no line).
// With `split` inside the file, the lines are read in two parts at once,
// the second starting after the first line end from `split` on; the store
// is the same for every split. 0 reads the file in one part.
void IndexLines(LogStore& store, std::shared_ptr<const platform::FileBytes> bytes,
                std::size_t split, text::Encoding encoding = text::Encoding::ShiftJis);

}  // namespace tesvon::log
