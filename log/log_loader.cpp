#include "log/log_loader.h"

#include <cerrno>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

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

namespace {

// The path as the user knows it. Links are kept: the open dialog hands over
// the path the user went through, and so does a command line.
std::string AbsoluteForm(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute =
      std::filesystem::absolute(platform::PathFromUtf8(path), error);
  return error ? path : platform::Utf8FromPath(absolute);
}

// The encodings a log may be read in, in the order they are tried.
constexpr platform::Encoding kEncodingsTried[] = {
    platform::Encoding::ShiftJis, platform::Encoding::Utf8, platform::Encoding::EucJp};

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
std::int64_t BandValue(std::string_view header, platform::Encoding encoding) {
  return platform::RoundHalfEven(
             platform::LeadingNumber(platform::SliceChars(header, 24, 5, encoding)))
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
// them: everything else about a line is its character count, summed. The
// encoding is chosen before the first line is read.
struct PartLines {
  platform::Encoding encoding = platform::Encoding::ShiftJis;
  // Whether its bytes held one that is in no text of the encoding (always
  // for Shift_JIS): see LineFileReader::sawStrayBytes.
  bool stray = false;
  LineTable lines;
  std::int64_t chars = 0;
  CandidateList candidates;
};

// Reads the lines of one part of a file into its PartLines, in one go or in
// stretches as the bytes arrive: what a candidate waiting for its next line
// needs is kept between stretches.
class PartScanner {
 public:
  explicit PartScanner(PartLines& part) : part_(part) {}

  // Reads the lines of bytes [from, to). REQUIRES: `from` is the part's
  // start on the first call and the last call's `to` after that; `to` lies
  // just after a line end (a CR LF whole) or at the end of the file; every
  // call gives the same bytes.
  void Read(const std::shared_ptr<const platform::FileBytes>& bytes, std::size_t from,
            std::size_t to);
  // Ends the part: a candidate still waiting has no next line in it.
  void Finish() {
    if (waiting_) part_.candidates.Add(candidate_);
    waiting_ = false;
  }

 private:
  PartLines& part_;
  bool started_ = false;
  std::int64_t index_ = 0;  // of the next line, in the part
  // A candidate waits for its next line, which says what it is.
  bool waiting_ = false;
  Candidate candidate_;
  std::string_view candidateLine_;
};

inline void PartScanner::Read(const std::shared_ptr<const platform::FileBytes>& bytes,
                              std::size_t from, std::size_t to) {
  const platform::Encoding encoding = part_.encoding;
  if (!started_) {
    part_.lines.Reset(bytes, encoding);
    started_ = true;
  }
  const std::string_view key = SearchKeyIn(encoding);
  platform::LineFileReader reader;
  reader.openPart(bytes, from, to, encoding);
  std::int64_t index = index_;
  std::int64_t chars = part_.chars;
  bool waiting = waiting_;
  reader.readAllLines([&](const std::string_view line, const std::int64_t lineChars) {
    part_.lines.Append(line, lineChars);
    if (waiting) {
      const bool keyed = platform::FindText(line, key, encoding) > 0;
      candidate_.next = keyed ? Candidate::Next::Key : Candidate::Next::NoKey;
      candidate_.nextChars = lineChars;
      if (keyed) candidate_.band = BandValue(candidateLine_, encoding);
      part_.candidates.Add(candidate_);
      waiting = false;
    }
    if (MayBeHeader(line, lineChars) && IsHeaderCandidate(line, lineChars, encoding)) {
      waiting = true;
      candidate_ = Candidate{index, chars, Candidate::Next::Unknown, 0, lineChars, 0};
      candidateLine_ = line;
    }
    chars += lineChars;
    ++index;
  });
  index_ = index;
  part_.chars = chars;
  part_.stray = part_.stray || reader.sawStrayBytes();
  waiting_ = waiting;
}

#if defined(TESVON_POPCOUNT_BUILD)
TESVON_WITH_POPCOUNT void ReadWithPopcount(PartScanner& scanner,
                                           const std::shared_ptr<const platform::FileBytes>& bytes,
                                           std::size_t from, std::size_t to) {
  scanner.Read(bytes, from, to);
}
#endif

// scanner.Read(bytes, from, to); counting each line's characters takes a
// tenth less time with POPCNT.
void Read(PartScanner& scanner, const std::shared_ptr<const platform::FileBytes>& bytes,
          std::size_t from, std::size_t to) {
#if defined(TESVON_POPCOUNT_BUILD)
  if (platform::sjis_blocks::HasPopcount()) {
    ReadWithPopcount(scanner, bytes, from, to);
    return;
  }
#endif
  scanner.Read(bytes, from, to);
}

// Reads the lines of bytes [begin, end) into `part`.
void ReadPart(const std::shared_ptr<const platform::FileBytes>& bytes, std::size_t begin,
              std::size_t end, PartLines& part) {
  PartScanner scanner(part);
  Read(scanner, bytes, begin, end);
  scanner.Finish();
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

// Fills a fresh store's lines and document index from the lines of a
// file's two parts, which follow each other.
// Fills a fresh store's lines and document index from the lines of a
// file's two parts, which follow each other. Returns whether a part held a
// byte that is in no text of the encoding.
bool IndexParts(LogStore& store, PartLines& first, PartLines& second);

// Just after the last line end in bytes [from, limit) that the bytes before
// `limit` show whole (a CR whose next byte is unknown may begin a CR LF), or
// `from` when there is none.
std::size_t LastLineStart(const char* data, std::size_t from, std::size_t limit) {
  for (std::size_t i = limit; i >= from + 2; --i) {
    const std::size_t p = i - 2;  // p + 1 is known
    if (data[p] == '\n') return p + 1;
    if (data[p] == '\r') return data[p + 1] == '\n' ? p + 2 : p + 1;
  }
  return from;
}

// Just after the first line end in bytes [from, limit), or limit + 1 when
// the bytes before `limit` do not show one whole.
std::size_t FirstLineStart(const char* data, std::size_t from, std::size_t limit) {
  for (std::size_t i = from; i < limit; ++i) {
    if (data[i] == '\n') return i + 1;
    if (data[i] == '\r') return i + 1 < limit ? (data[i + 1] == '\n' ? i + 2 : i + 1) : limit + 1;
  }
  return limit + 1;
}

// How much of a log's start suggests its encoding when the halves did not.
constexpr std::size_t kLikelyFrom = std::size_t{2} << 20;

// The encoding a log most likely is read in, from a stretch of it: the one
// whose search key comes first in the order the encodings are tried in, or
// Shift_JIS when none is there.
platform::Encoding LikelyEncoding(std::string_view stretch) {
  for (const platform::Encoding encoding : kEncodingsTried)
    if (platform::HoldsBytes(stretch, SearchKeyIn(encoding))) return encoding;
  return platform::Encoding::ShiftJis;
}

// The lines of a large log read on the threads that read its two halves, a
// stretch at a time, just after each stretch is read: the bytes are still in
// the cache, and reading and finding lines share the machine's memory better
// than one after the other. The first part ends, and the second starts,
// after the first line end in the second half. Each half reads its lines in
// the encoding its first stretch suggests; they are of use only when both
// chose the encoding the log is read in, as they do for any usual log.
class LinesWhileReading final : public platform::ReadListener {
 public:
  explicit LinesWhileReading(platform::ReadListener* watcher) : watcher_(watcher) {}

  void Halves(std::size_t second) override {
    second_ = second;
    if (watcher_ != nullptr) watcher_->Halves(second);
  }

  void Arrived(int which, const std::shared_ptr<const platform::FileBytes>& bytes,
               std::size_t begin, std::size_t end) override {
    FindLines(which, bytes, end);
    if (watcher_ != nullptr) watcher_->Arrived(which, bytes, begin, end);
  }

  // The encoding both halves read their lines in, once both began.
  std::optional<platform::Encoding> Chosen() const {
    const Half& first = halves_[0];
    const Half& second = halves_[1];
    if (!first.started || !second.started || first.lines.encoding != second.lines.encoding)
      return std::nullopt;
    return first.lines.encoding;
  }

  // After the whole file is read into `bytes`: reads the lines the halves
  // left and fills the store from both parts, in `encoding`. False, with
  // nothing done, when the halves' work is no use: the file was read in one
  // go, moved to a larger buffer as it grew, or was cut short before the
  // second part, or a half read its lines in another encoding. `stray`
  // tells whether the log held a byte that is in no text of the encoding.
  bool IndexInto(LogStore& store, const std::shared_ptr<const platform::FileBytes>& bytes,
                 platform::Encoding encoding, bool& stray) {
    for (const Half& half : halves_)
      if (half.failure) std::rethrow_exception(half.failure);
    Half& first = halves_[0];
    Half& second = halves_[1];
    const std::size_t size = bytes->size();
    if (!second.started || first.bytes != bytes || second.bytes != bytes || second.begin > size ||
        second.done > size || !first.started || first.lines.encoding != encoding ||
        second.lines.encoding != encoding)
      return false;
    Read(first.scanner, bytes, first.done, second.begin);
    first.scanner.Finish();
    Read(second.scanner, bytes, second.done, size);
    second.scanner.Finish();
    stray = IndexParts(store, first.lines, second.lines);
    return true;
  }

 private:
  // Reads the lines of half `which` that lie whole in its bytes before `end`.
  void FindLines(int which, const std::shared_ptr<const platform::FileBytes>& bytes,
                 std::size_t end) {
    Half& half = halves_[which];
    if (half.failure) return;
    try {
      if (!half.bytes) half.bytes = bytes;
      const char* data = bytes->data();
      std::size_t limit = end;
      if (which == 0) {
        // The second half may be arriving on the other thread, and the walk
        // over lines looks at whole 64-byte blocks and a few bytes after
        // them: it stays a block short.
        const std::size_t aligned = second_ & ~std::size_t{63};
        limit = std::min(end, aligned >= 64 ? aligned - 64 : 0);
        if (!half.started) {
          half.started = true;
          half.lines.encoding = LikelyEncoding({data, std::min(end, second_)});
          half.done = platform::ByteOrderMarkBytes({data, end}, half.lines.encoding);
        }
      } else if (!half.started) {
        const std::size_t start = FirstLineStart(data, second_, end);
        if (start > end) return;  // no line end whole yet
        half.started = true;
        half.lines.encoding = LikelyEncoding({data + start, end - start});
        half.begin = start;
        half.done = start;
      }
      const std::size_t upTo = LastLineStart(data, half.done, limit);
      if (upTo > half.done) {
        Read(half.scanner, bytes, half.done, upTo);
        half.done = upTo;
      }
    } catch (...) {
      half.failure = std::current_exception();
    }
  }

  struct Half {
    PartLines lines;
    PartScanner scanner{lines};
    std::shared_ptr<const platform::FileBytes> bytes;
    bool started = false;   // whether its part's start and encoding are known
    std::size_t begin = 0;  // where its part starts
    std::size_t done = 0;   // where the lines read so far end
    std::exception_ptr failure;
  };
  platform::ReadListener* watcher_;
  std::size_t second_ = 0;
  Half halves_[2];
};

}  // namespace

namespace {

// IndexLines, returning whether the log held a byte that is in no text of
// the encoding.
bool IndexLinesIn(LogStore& store, const std::shared_ptr<const platform::FileBytes>& bytes,
                  std::size_t split, platform::Encoding encoding) {
  const std::size_t size = bytes->size();
  const std::size_t begin = platform::ByteOrderMarkBytes({bytes->data(), size}, encoding);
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
                std::size_t split, platform::Encoding encoding) {
  IndexLinesIn(store, bytes, split, encoding);
}

namespace {

bool IndexParts(LogStore& store, PartLines& first, PartLines& second) {
  const platform::Encoding encoding = first.encoding;
  store.LogEncoding = encoding;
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
      if (platform::FindText(store.LogLines(at + 2), SearchKeyIn(encoding), encoding) > 0) {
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
LogStore IndexIn(const std::shared_ptr<const platform::FileBytes>& bytes,
                 platform::Encoding encoding, std::unique_ptr<LinesWhileReading>& early,
                 bool& stray) {
  LogStore store;
  if (early && early->IndexInto(store, bytes, encoding, stray)) {
    early.reset();
    return store;
  }
  // A second core, when there is one, reads the second half of a large log.
  const bool split = bytes->size() >= kSplitFrom && std::thread::hardware_concurrency() > 1;
  stray = IndexLinesIn(store, bytes, split ? bytes->size() / 2 : 0, encoding);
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
  const std::string_view all(bytes->data(), bytes->size());
  std::optional<platform::Encoding> chosen;
  if (early) chosen = early->Chosen();
  const platform::Encoding likely =
      chosen.value_or(LikelyEncoding(all.substr(0, std::min(all.size(), kLikelyFrom))));
  bool stray = true;
  if (likely != platform::Encoding::ShiftJis) {
    LogStore store = IndexIn(bytes, likely, early, stray);
    if (store.DocCount > 0) {
      if (stray) {
        for (const platform::Encoding before : kEncodingsTried) {
          if (before == likely) break;
          if (!platform::HoldsBytes(all, SearchKeyIn(before))) continue;
          LogStore earlier = IndexIn(bytes, before, early, stray);
          if (earlier.DocCount > 0) return earlier;
        }
      }
      return store;
    }
  }
  for (const platform::Encoding encoding : kEncodingsTried) {
    if (encoding == likely && likely != platform::Encoding::ShiftJis) continue;  // read above
    if (!platform::HoldsBytes(all, SearchKeyIn(encoding))) continue;
    LogStore store = IndexIn(bytes, encoding, early, stray);
    if (store.DocCount > 0) return store;
    // Dropped before the next encoding is read: a log with no document in
    // any of them is read once more at the end, rather than holding two
    // tables of its lines at once.
  }
  // No document anywhere: the lines as Shift_JIS, as ever.
  return IndexIn(bytes, platform::Encoding::ShiftJis, early, stray);
}

}  // namespace

LoadOutcome LoadLogFile(LogStore& store, const std::string& path, platform::ReadListener* watcher) {
  LoadOutcome outcome;
  outcome.path = AbsoluteForm(path);
  {
    platform::LineFileReader reader;
    auto early = std::make_unique<LinesWhileReading>(watcher);
    if (!reader.open(path, early.get())) {
      outcome.error = reader.error();
    } else {
      try {
        const std::shared_ptr<const platform::FileBytes> bytes = reader.buffer();
        reader.close();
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
