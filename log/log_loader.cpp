#include "log/log_loader.h"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/numbers.h"
#include "platform/sjis_blocks.h"
#include "platform/text.h"
#include "platform/utf8_paths.h"

namespace tesvon::log {

std::string_view ReadNextLine(LogStore& store, platform::LineFileReader& reader) {
  const std::string_view line = reader.readLine();
  store.LogLines.Append(line, reader.lastLineChars());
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

// Files smaller than this are read in one part: a thread costs more than
// it saves.
constexpr std::size_t kSplitFrom = std::size_t{1} << 20;

// What the document rules need of a header candidate, found while its lines
// are at hand instead of looked up again later, far from the cache.
struct Candidate {
  // Whether the line after the candidate holds the search key; Unknown when
  // that line is not in the candidate's part (or there is none).
  enum class Next : std::uint8_t { NoKey = 0, Key = 1, Unknown = 2 };

  std::int64_t line = 0;         // 0-based index of the candidate's line
  std::int64_t charsBefore = 0;  // characters of the lines before it
  Next next = Next::Unknown;
  std::int64_t nextChars = 0;  // characters of the line after it, when known
  // Only when the line after it holds the key:
  std::int64_t chars = 0;  // the candidate's own characters
  std::int64_t band = 0;   // the number in its columns 24-28, rounded
};

// The band number of a header line: columns 24-28, rounded; 0 when they hold
// no number. Five characters never leave the 64-bit range, so this always
// rounds.
std::int64_t BandValue(std::string_view header) {
  return platform::RoundHalfEven(platform::LeadingNumber(platform::SliceChars(header, 24, 5)))
      .value_or(0);
}

// The candidates of one part, in order, each in a few bytes: the lines and
// characters from the candidate before (or from the part's start) to it, and
// what its next line is, with its characters; the candidate's own characters
// and band number only when that line holds the key. A log made of nothing
// but candidates, each at least 32 bytes with its line end, still needs only
// a few bytes per line here, so the list stays small next to the log and its
// table of lines whatever the log holds.
class CandidateList {
 public:
  void Add(const Candidate& c) {
    // Fixed chunks rather than one growing vector: a copy to a vector twice
    // the size would need three times the list at once.
    if (chunks_.empty() || chunks_.back().size() + 5 * kMaxNumberBytes > kChunkBytes) {
      chunks_.emplace_back();
      chunks_.back().reserve(kChunkBytes);
    }
    std::vector<std::uint8_t>& chunk = chunks_.back();
    PutNumber(chunk, static_cast<std::uint64_t>(c.line - lastLine_) << 2 |
                         static_cast<std::uint64_t>(c.next));
    PutNumber(chunk, static_cast<std::uint64_t>(c.charsBefore - lastChars_));
    if (c.next != Candidate::Next::Unknown)
      PutNumber(chunk, static_cast<std::uint64_t>(c.nextChars));
    if (c.next == Candidate::Next::Key) {
      PutNumber(chunk, static_cast<std::uint64_t>(c.chars));
      // Zigzag: small negative numbers stay short too.
      PutNumber(chunk,
                static_cast<std::uint64_t>(c.band) << 1 ^ static_cast<std::uint64_t>(c.band >> 63));
    }
    lastLine_ = c.line;
    lastChars_ = c.charsBefore;
    ++count_;
  }

  std::int64_t Count() const { return count_; }

  // Reads the candidates back, in order, their line indexes and characters
  // before them counted from `line` and `charsBefore`.
  class Cursor {
   public:
    Cursor(const CandidateList& list, std::int64_t line, std::int64_t charsBefore)
        : chunks_(list.chunks_), line_(line), chars_(charsBefore) {}
    bool Next(Candidate& c) {
      while (chunk_ < chunks_.size() && at_ == chunks_[chunk_].size()) {
        ++chunk_;
        at_ = 0;
      }
      if (chunk_ == chunks_.size()) return false;
      const std::uint8_t* bytes = chunks_[chunk_].data();
      const std::uint64_t first = GetNumber(bytes);
      c.next = static_cast<Candidate::Next>(first & 3);
      c.line = line_ += static_cast<std::int64_t>(first >> 2);
      c.charsBefore = chars_ += static_cast<std::int64_t>(GetNumber(bytes));
      c.nextChars =
          c.next != Candidate::Next::Unknown ? static_cast<std::int64_t>(GetNumber(bytes)) : 0;
      c.chars = 0;
      c.band = 0;
      if (c.next == Candidate::Next::Key) {
        c.chars = static_cast<std::int64_t>(GetNumber(bytes));
        const std::uint64_t band = GetNumber(bytes);
        c.band = static_cast<std::int64_t>(band >> 1 ^ (0 - (band & 1)));
      }
      return true;
    }

   private:
    std::uint64_t GetNumber(const std::uint8_t* bytes) {
      std::uint64_t n = 0;
      for (int shift = 0;; shift += 7) {
        const std::uint8_t b = bytes[at_++];
        n |= std::uint64_t{b & 0x7Fu} << shift;
        if (b < 0x80) return n;
      }
    }
    const std::vector<std::vector<std::uint8_t>>& chunks_;
    std::size_t chunk_ = 0;
    std::size_t at_ = 0;
    std::int64_t line_;
    std::int64_t chars_;
  };

 private:
  static constexpr std::size_t kChunkBytes = std::size_t{1} << 16;
  static constexpr std::size_t kMaxNumberBytes = 10;

  // Seven bits a byte, low bits first; the top bit says more follow.
  static void PutNumber(std::vector<std::uint8_t>& chunk, std::uint64_t n) {
    for (; n >= 0x80; n >>= 7) chunk.push_back(static_cast<std::uint8_t>(n | 0x80));
    chunk.push_back(static_cast<std::uint8_t>(n));
  }

  std::vector<std::vector<std::uint8_t>> chunks_;
  std::int64_t lastLine_ = 0;
  std::int64_t lastChars_ = 0;
  std::int64_t count_ = 0;
};

// The lines of one part of the file, and what the document rules need of
// them: everything else about a line is its character count, summed.
struct PartLines {
  LineTable lines;
  std::int64_t chars = 0;
  CandidateList candidates;
};

inline void ReadPartLines(std::shared_ptr<const platform::FileBytes> bytes, std::size_t begin,
                          std::size_t end, PartLines& part) {
  platform::LineFileReader reader;
  reader.openPart(bytes, begin, end);
  part.lines.Reset(std::move(bytes));
  std::int64_t index = 0;
  std::int64_t chars = 0;
  // A candidate waits for its next line, which says what it is.
  bool waiting = false;
  Candidate candidate;
  std::string_view candidateLine;
  reader.readAllLines([&](const std::string_view line, const std::int64_t lineChars) {
    part.lines.Append(line, lineChars);
    if (waiting) {
      const bool key = platform::FindText(line, SearchKey) > 0;
      candidate.next = key ? Candidate::Next::Key : Candidate::Next::NoKey;
      candidate.nextChars = lineChars;
      if (key) candidate.band = BandValue(candidateLine);
      part.candidates.Add(candidate);
      waiting = false;
    }
    if (MayBeHeader(line, lineChars) && IsHeaderCandidate(line)) {
      waiting = true;
      candidate = Candidate{index, chars, Candidate::Next::Unknown, 0, lineChars, 0};
      candidateLine = line;
    }
    chars += lineChars;
    ++index;
  });
  if (waiting) part.candidates.Add(candidate);
  part.chars = chars;
}

#if defined(TESVON_POPCOUNT_BUILD)
TESVON_WITH_POPCOUNT void ReadPartWithPopcount(std::shared_ptr<const platform::FileBytes> bytes,
                                               std::size_t begin, std::size_t end,
                                               PartLines& part) {
  ReadPartLines(std::move(bytes), begin, end, part);
}
#endif

// Reads the lines of bytes [begin, end) into `part`; the counting of each
// line's characters takes a tenth less time with POPCNT.
void ReadPart(std::shared_ptr<const platform::FileBytes> bytes, std::size_t begin, std::size_t end,
              PartLines& part) {
#if defined(TESVON_POPCOUNT_BUILD)
  if (platform::sjis_blocks::HasPopcount()) {
    ReadPartWithPopcount(std::move(bytes), begin, end, part);
    return;
  }
#endif
  ReadPartLines(std::move(bytes), begin, end, part);
}

// Where the second part starts: just after the first line end at or after
// `from`, or `size` when there is none.
std::size_t PartBoundary(const platform::FileBytes& bytes, std::size_t from) {
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  for (std::size_t i = from; i < size; ++i) {
    if (data[i] == '\n') return i + 1;
    if (data[i] == '\r') return i + 1 < size && data[i + 1] == '\n' ? i + 2 : i + 1;
  }
  return size;
}

}  // namespace

void IndexLines(LogStore& store, std::shared_ptr<const platform::FileBytes> bytes,
                std::size_t split) {
  const std::size_t size = bytes->size();
  const std::size_t boundary = split > 0 && split < size ? PartBoundary(*bytes, split) : size;

  // Both parts find their line ends, count characters and test for headers
  // at the same time; the second on a thread of its own when one is had.
  PartLines first;
  PartLines second;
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
    ReadPart(bytes, 0, boundary, first);
    if (boundary < size && !helper.joinable()) ReadPart(bytes, boundary, size, second);
  } catch (...) {
    failure = std::current_exception();
  }
  if (helper.joinable()) helper.join();
  // Out of memory in either part fails the load as a whole.
  if (failure) std::rethrow_exception(failure);
  if (helperFailure) std::rethrow_exception(helperFailure);

  const std::int64_t firstCount = first.lines.size();
  const std::int64_t total = firstCount + second.lines.size();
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
      if (platform::FindText(store.LogLines(at + 2), SearchKey) > 0) {
        c.next = Candidate::Next::Key;
        c.chars = store.LogLines.Chars(at + 1);
        c.band = BandValue(store.LogLines(at + 1));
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
}

bool LoadLogFile(LogStore& store, const std::string& path, platform::Dialogs& dialogs) {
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
        const std::shared_ptr<const platform::FileBytes> bytes = reader.buffer();
        reader.close();
        // A second core, when there is one, reads the second half of a
        // large log.
        const bool split = bytes->size() >= kSplitFrom && std::thread::hardware_concurrency() > 1;
        IndexLines(fresh, bytes, split ? bytes->size() / 2 : 0);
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
