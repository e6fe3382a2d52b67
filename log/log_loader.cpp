#include "log/log_loader.h"

#include <cerrno>
#include <filesystem>
#include <new>
#include <system_error>

#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "platform/utf8_paths.h"

namespace tesvon::log {

std::string_view ReadNextLine(LogStore& store, platform::LineFileReader& reader) {
  const std::string_view line = reader.readLine();
  store.LogLines.Append(line);
  ++store.LineTotal;
  return line;
}

void LoadLog(LogStore& store, platform::Dialogs& dialogs) {
  const std::string path = dialogs.ChooseOpenFile(platform::OpenFilter, OpenFolder);
  if (path.empty()) return;
  LoadLogFile(store, path, dialogs);
}

void ReportUnreadable(const std::string& path, int error, platform::Dialogs& dialogs) {
  dialogs.ShowMessage(platform::UnreadableText(path, error), platform::MessageIcon::Critical);
}

namespace {

// The path as the user knows it. Links are kept: the open dialog hands over
// the path the user went through, and so does a command line.
std::string AbsoluteForm(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute =
      std::filesystem::absolute(platform::PathFromUtf8(path), error);
  return error ? path : platform::Utf8FromPath(absolute);
}

// Reads every line of `reader` into `fresh` and builds the index. Throws
// std::bad_alloc when the memory for the line table or the index runs out.
void ReadDocuments(platform::LineFileReader& reader, LogStore& fresh) {
  fresh.LogLines.Reset(reader.buffer());

  // The tallies of the current slot are kept in locals and put into the
  // tables when the slot is left: this loop runs for every line of the log.
  std::int64_t lineTally = 0;
  std::int64_t charTally = 0;
  while (!reader.atEnd()) {
    const std::string_view line = ReadNextLine(fresh, reader);
    const std::int64_t chars = reader.lastLineChars();
    ++lineTally;
    charTally += chars;
    if (!MayBeHeader(line, chars) || !IsHeaderCandidate(line)) continue;

    const std::int64_t d = fresh.DocCount;
    // Five characters never leave the 64-bit range, so this always rounds.
    fresh.EnsureSlot(d + 1);
    fresh.DocBandValue[d + 1] =
        platform::RoundHalfEven(
            platform::LeadingNumber(platform::SliceChars(line, 24, 5)))
            .value_or(0);

    // A candidate on the last line has no line after it: it opens nothing
    // and stays an ordinary tallied line.
    if (reader.atEnd()) break;
    if (platform::FindText(ReadNextLine(fresh, reader), SearchKey) > 0) {
      fresh.DocStart[d] = fresh.LineTotal - 1;
      fresh.DocLineCount[d] = lineTally;
      fresh.DocCharCount[d] = charTally - chars;
      lineTally = 0;
      charTally = 0;
      fresh.DocCount = d + 1;
      fresh.EnsureSlot(d + 2);
    }
  }
  fresh.DocLineCount[fresh.DocCount] = lineTally;
  fresh.DocCharCount[fresh.DocCount] = charTally;

  fresh.DocStart[fresh.DocCount] = fresh.LineTotal + 1;
  // Every slot before a document tallied that document's header line as if
  // it were its own; take it off again. The last slot has no header after
  // it, so it keeps its count: a last document shows its true number of body
  // lines, never one short and never -1.
  for (std::int64_t i = 0; i < fresh.DocCount; ++i) fresh.DocLineCount[i] -= 1;
}

}  // namespace

bool LoadLogFile(LogStore& store, const std::string& path,
                 platform::Dialogs& dialogs) {
  const std::string shown = AbsoluteForm(path);
  int error = 0;
  {
    platform::LineFileReader reader;
    if (!reader.open(path)) {
      error = reader.error();
    } else {
      try {
        LogStore fresh;
        fresh.SourcePath = shown;
        fresh.ReadPath = path;
        ReadDocuments(reader, fresh);
        store = std::move(fresh);
      } catch (const std::bad_alloc&) {
        error = ENOMEM;
      }
    }
    // The new log's bytes and tables are freed here, before any message.
  }
  if (error != 0) {
    ReportUnreadable(shown, error, dialogs);
    return false;
  }
  dialogs.ShowMessage(platform::LoadSummaryText(store.DocCount, store.LineTotal));
  return true;
}

}  // namespace tesvon::log
