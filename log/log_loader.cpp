#include "log/log_loader.h"

#include <array>

#include "platform/numbers.h"
#include "platform/text.h"

namespace tesvon::log {
namespace {

using platform::CharCount;

// What each of the first 28 columns of a header must hold.
enum class Column : char { Any, Digit, Upper, Slash };

constexpr std::array<Column, 28> MakeHeaderPattern() {
  std::array<Column, 28> pattern{};
  for (int p : {1, 2, 3, 10, 14, 18, 28}) pattern[p - 1] = Column::Digit;
  for (int p : {7, 8, 9}) pattern[p - 1] = Column::Upper;
  pattern[19 - 1] = Column::Slash;
  return pattern;
}

constexpr std::array<Column, 28> kHeaderPattern = MakeHeaderPattern();

const std::string& SearchKeyMarker() {
  static const std::string marker = platform::Utf8ToCp932("検索キー：");
  return marker;
}

}  // namespace

bool IsHeaderCandidate(std::string_view line) {
  // One walk over the first 28 characters; each tested column must be a
  // single byte of its set (a double-byte character belongs to no set).
  std::size_t i = 0;
  for (const Column want : kHeaderPattern) {
    if (i >= line.size()) return false;
    const std::size_t width = platform::CharBytesAt(line, i);
    if (want != Column::Any) {
      if (width != 1) return false;
      const char c = line[i];
      const std::string_view set = want == Column::Digit   ? DigitSet
                                   : want == Column::Upper ? UpperSet
                                                           : "/";
      if (set.find(c) == std::string_view::npos) return false;
    }
    i += width;
  }
  return CharCount(line) > 30;
}

std::string_view ReadNextLine(LogStore& store, platform::LineFileReader& reader) {
  const std::string_view line = reader.readLine();
  store.LogLines.Append(line);
  ++store.LineTotal;
  return line;
}

void LoadLog(LogStore& store, platform::Dialogs& dialogs) {
  const std::string path = dialogs.ChooseOpenFile(OpenFilter, OpenFolder);
  if (path.empty()) return;
  LoadLogFile(store, path, dialogs);
}

void ReportUnreadable(const std::string& path, int error, platform::Dialogs& dialogs) {
  dialogs.ShowMessage(path + "を読み込めませんでした。" + platform::DescribeError(error),
                      platform::MessageIcon::Critical);
}

bool LoadLogFile(LogStore& store, const std::string& path,
                 platform::Dialogs& dialogs) {
  platform::LineFileReader reader;
  if (!reader.open(path)) {
    ReportUnreadable(path, reader.error(), dialogs);
    return false;
  }

  LogStore fresh;
  fresh.SourcePath = path;
  fresh.LogLines.Reset(reader.buffer());
  const std::string& marker = SearchKeyMarker();

  // The tallies of the current slot are kept in locals and put into the
  // tables when the slot is left: this loop runs for every line of the log.
  std::int64_t lineTally = 0;
  std::int64_t charTally = 0;
  while (!reader.atEnd()) {
    const std::string_view line = ReadNextLine(fresh, reader);
    const std::int64_t chars = reader.lastLineChars();
    ++lineTally;
    charTally += chars;
    // Column 1 settles most lines before the whole test runs.
    if (chars <= 30 || !(line[0] == ' ' || (line[0] >= '0' && line[0] <= '9')) ||
        !IsHeaderCandidate(line))
      continue;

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
    if (platform::FindText(ReadNextLine(fresh, reader), marker) > 0) {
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
  reader.close();

  fresh.DocStart[fresh.DocCount] = fresh.LineTotal + 1;
  // Every slot before a document tallied that document's header line as if
  // it were its own; take it off again. The last slot has no header after
  // it, so it keeps its count: a last document shows its true number of body
  // lines, never one short and never -1.
  for (std::int64_t i = 0; i < fresh.DocCount; ++i) fresh.DocLineCount[i] -= 1;

  store = std::move(fresh);
  dialogs.ShowMessage(platform::IntToText(store.DocCount) + " 文書　" +
                      platform::IntToText(store.LineTotal) + "　行　読込ました");
  return true;
}

}  // namespace tesvon::log
