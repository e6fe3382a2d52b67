#include "log/log_loader.h"

#include <cerrno>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "log/candidate_list.h"
#include "log/half_scanner.h"
#include "platform/utf8_paths.h"
#include "text/numbers.h"
#include "text/text.h"

namespace tesvon::log {

std::string_view ReadNextLine(LogStore& store, platform::LineFileReader& reader) {
  const std::string_view line = reader.ReadLine();
  store.LogLines.Append(line, reader.LastLineChars());
  ++store.LineTotal;
  return line;
}

namespace {

// The path as the user knows it. Links are kept: the open dialog hands over
// the path the user went through, and so does a command line.
std::string AbsoluteForm(const std::string& path) { return platform::AbsolutePath(path); }

// Files smaller than this are read in one part: a thread costs more than
// it saves.
constexpr std::size_t SplitFrom = std::size_t{1} << 20;

// Fills a fresh store's lines and document index from the lines of a
// file's two parts, which follow each other. Returns whether a part held a
// byte that is in no text of the encoding.
bool IndexParts(LogStore& store, PartLines& first, PartLines& second);

// How much of a log's start suggests its encoding when the halves did not.
constexpr std::size_t LikelyFrom = std::size_t{2} << 20;

}  // namespace

namespace {

// IndexLines, returning whether the log held a byte that is in no text of
// the encoding.
bool IndexLinesIn(LogStore& store, const std::shared_ptr<const platform::FileBytes>& bytes,
                  std::size_t split, text::Encoding encoding) {
  const std::size_t size = bytes->Size();
  const std::size_t begin = text::ByteOrderMarkBytes({bytes->Data(), size}, encoding);
  const std::size_t boundary = split > begin && split < size ? PartBoundary(*bytes, split) : size;

  // Both parts find their line ends, count characters and test for headers
  // at the same time; the second on a thread of its own when one is had.
  PartLines first;
  PartLines second;
  first.encoding = encoding;
  second.encoding = encoding;
  std::thread helper;
  std::exception_ptr helperFailure;
  if (boundary < size) {
    try {
      helper = std::thread([&] {
        try {
          ReadPart(bytes, boundary, size, second);
        } catch (...) {
          helperFailure = std::current_exception();
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: this one reads both parts.
    }
  }
  std::exception_ptr failure;
  try {
    ReadPart(bytes, begin, boundary, first);
    if (boundary < size && !helper.joinable()) ReadPart(bytes, boundary, size, second);
  } catch (...) {
    failure = std::current_exception();
  }
  if (helper.joinable()) helper.join();
  // Out of memory in either part fails the load as a whole.
  if (failure) std::rethrow_exception(failure);
  if (helperFailure) std::rethrow_exception(helperFailure);
  return IndexParts(store, first, second);
}

}  // namespace

void IndexLines(LogStore& store, std::shared_ptr<const platform::FileBytes> bytes,
                std::size_t split, text::Encoding encoding) {
  IndexLinesIn(store, bytes, split, encoding);
}

namespace {

bool IndexParts(LogStore& store, PartLines& first, PartLines& second) {
  const text::Encoding encoding = first.encoding;
  store.LogEncoding = encoding;
  const std::int64_t firstCount = first.lines.Size();
  const std::int64_t total = firstCount + second.lines.Size();
  const std::int64_t allChars = first.chars + second.chars;
  store.LogLines = std::move(first.lines);
  store.LogLines.AppendAll(std::move(second.lines));
  store.LineTotal = total;

  // Every document starts at a candidate: the tables get their room at
  // once, instead of growing (and being copied) as documents are found.
  store.ReserveSlots(first.candidates.Count() + second.candidates.Count() + 2);

  // The document rules, over the candidates only. A slot's tallies are its
  // lines from `slotStart` on, less the lines read after a candidate that
  // opened nothing: those count in LineTotal only.
  std::int64_t slotStart = 0;        // 0-based index of the slot's first line
  std::int64_t slotCharsBefore = 0;  // characters before that line
  std::int64_t skippedLines = 0;
  std::int64_t skippedChars = 0;
  std::int64_t afterCandidate = -1;  // index of the line read after the last candidate
  auto consider = [&](Candidate& c) {
    const std::int64_t at = c.line;
    // The line after a candidate is never tested itself.
    if (at == afterCandidate) return true;
    const std::int64_t d = store.DocCount;
    store.EnsureSlot(d + 1);
    // A candidate on the last line has no line after it: it opens nothing
    // and stays an ordinary tallied line.
    if (at + 1 == total) return false;
    afterCandidate = at + 1;
    if (c.next == Candidate::Next::Unknown) {
      // The line after it began the other part: looked up here.
      c.nextChars = store.LogLines.Chars(at + 2);
      if (text::FindText(store.LogLines(at + 2), SearchKeyIn(encoding), encoding) > 0) {
        c.next = Candidate::Next::Key;
        c.chars = store.LogLines.Chars(at + 1);
        c.band = BandValue(store.LogLines(at + 1), encoding);
      }
    }
    if (c.next == Candidate::Next::Key) {
      store.DocBandValue[d + 1] = c.band;
      store.DocStart[d] = at + 1;
      store.DocLineCount[d] = at + 1 - slotStart - skippedLines;
      store.DocCharCount[d] = c.charsBefore - slotCharsBefore - skippedChars;
      slotStart = at + 2;
      slotCharsBefore = c.charsBefore + c.chars + c.nextChars;
      skippedLines = 0;
      skippedChars = 0;
      store.DocCount = d + 1;
      store.EnsureSlot(d + 2);
    } else {
      ++skippedLines;
      skippedChars += c.nextChars;
    }
    return true;
  };
  [&] {
    Candidate c;
    CandidateList::Cursor firstPart(first.candidates, 0, 0);
    while (firstPart.Next(c))
      if (!consider(c)) return;
    CandidateList::Cursor secondPart(second.candidates, firstCount, first.chars);
    while (secondPart.Next(c))
      if (!consider(c)) return;
  }();
  store.DocLineCount[store.DocCount] = total - slotStart - skippedLines;
  store.DocCharCount[store.DocCount] = allChars - slotCharsBefore - skippedChars;
  store.DocStart[store.DocCount] = total + 1;
  // Every slot before a document tallied that document's header line as if
  // it were its own; take it off again. The last slot has no header after
  // it, so it keeps its count: a last document shows its true number of body
  // lines, never one short and never -1.
  for (std::int64_t i = 0; i < store.DocCount; ++i) store.DocLineCount[i] -= 1;
  return first.stray || second.stray;
}

}  // namespace

namespace {

// A store of the log's lines read in `encoding`: from the lines the halves
// found while the log was read, when they are of use, else read now.
LogStore IndexIn(const std::shared_ptr<const platform::FileBytes>& bytes, text::Encoding encoding,
                 std::unique_ptr<LinesWhileReading>& early, bool& stray) {
  LogStore store;
  if (early && early->Finish(bytes, encoding)) {
    stray = IndexParts(store, early->First(), early->Second());
    early.reset();
    return store;
  }
  // A second core, when there is one, reads the second half of a large log.
  const bool split = bytes->Size() >= SplitFrom && std::thread::hardware_concurrency() > 1;
  stray = IndexLinesIn(store, bytes, split ? bytes->Size() / 2 : 0, encoding);
  return store;
}

// The store of a log in the encoding it is read in: the first of the
// encodings tried in which it holds a document, else Shift_JIS.
//
// The encoding the log's start suggests is read first, usually while the
// log is read: a log in it with no byte that is in no text of it cannot
// hold the search key of an encoding tried before it, so that nothing else
// is read or searched. Otherwise an encoding whose search key the bytes lack
// holds no document and is not read: a Shift_JIS log costs one search that
// ends at its first document.
LogStore IndexLog(const std::shared_ptr<const platform::FileBytes>& bytes,
                  std::unique_ptr<LinesWhileReading>& early) {
  const std::string_view all(bytes->Data(), bytes->Size());
  std::optional<text::Encoding> chosen;
  if (early) chosen = early->Chosen();
  const text::Encoding likely =
      chosen.value_or(LikelyEncoding(all.substr(0, std::min(all.size(), LikelyFrom))));
  bool stray = true;
  if (likely != text::Encoding::ShiftJis) {
    LogStore store = IndexIn(bytes, likely, early, stray);
    if (store.DocCount > 0) {
      if (stray) {
        for (const text::Encoding before : EncodingsTried) {
          if (before == likely) break;
          if (!text::HoldsBytes(all, SearchKeyIn(before))) continue;
          LogStore earlier = IndexIn(bytes, before, early, stray);
          if (earlier.DocCount > 0) return earlier;
        }
      }
      return store;
    }
  }
  for (const text::Encoding encoding : EncodingsTried) {
    if (encoding == likely && likely != text::Encoding::ShiftJis) continue;  // read above
    if (!text::HoldsBytes(all, SearchKeyIn(encoding))) continue;
    LogStore store = IndexIn(bytes, encoding, early, stray);
    if (store.DocCount > 0) return store;
    // Dropped before the next encoding is read: a log with no document in
    // any of them is read once more at the end, rather than holding two
    // tables of its lines at once.
  }
  // No document anywhere: the lines as Shift_JIS, as ever.
  return IndexIn(bytes, text::Encoding::ShiftJis, early, stray);
}

}  // namespace

LoadOutcome LoadLogFile(LogStore& store, const std::string& path, platform::ReadListener* watcher) {
  LoadOutcome outcome;
  outcome.path = AbsoluteForm(path);
  {
    platform::LineFileReader reader;
    auto early = std::make_unique<LinesWhileReading>(watcher);
    if (!reader.Open(path, early.get())) {
      outcome.error = reader.Error();
    } else {
      try {
        const std::shared_ptr<const platform::FileBytes> bytes = reader.Buffer();
        reader.Close();
        LogStore fresh = IndexLog(bytes, early);
        fresh.SourcePath = outcome.path;
        fresh.ReadPath = path;
        store = std::move(fresh);
      } catch (const std::bad_alloc&) {
        outcome.error = ENOMEM;
      }
    }
    // The new log's bytes and tables are freed here, before the caller
    // shows anything that may wait for the user.
  }
  if (outcome.error == 0) {
    outcome.documents = store.DocCount;
    outcome.lines = store.LineTotal;
  }
  return outcome;
}

}  // namespace tesvon::log
