#include "log/half_scanner.h"

#include <algorithm>

#include "log/header_line.h"
#include "text/sjis_blocks.h"
#include "text/text.h"

namespace tesvon::log {

void HalfScanner::Read(const std::shared_ptr<const platform::FileBytes>& bytes, std::size_t from,
                       std::size_t to) {
  const text::Encoding encoding = part_.encoding;
  if (!started_) {
    part_.lines.Reset(bytes, encoding);
    started_ = true;
  }
  const std::string_view key = SearchKeyIn(encoding);
  platform::LineFileReader reader;
  reader.OpenPart(bytes, from, to, encoding);
  std::int64_t index = index_;
  std::int64_t chars = part_.chars;
  bool waiting = waiting_;
  reader.ReadAllLines([&](const std::string_view line, const std::int64_t lineChars) {
    part_.lines.Append(line, lineChars);
    if (waiting) {
      const bool keyed = text::FindText(line, key, encoding) > 0;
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
  part_.stray = part_.stray || reader.SawStrayBytes();
  waiting_ = waiting;
}

namespace {

#if defined(TESVON_POPCOUNT_BUILD)
TESVON_WITH_POPCOUNT void ReadWithPopcount(HalfScanner& scanner,
                                           const std::shared_ptr<const platform::FileBytes>& bytes,
                                           std::size_t from, std::size_t to) {
  scanner.Read(bytes, from, to);
}
#endif

// scanner.Read(bytes, from, to); counting each line's characters takes a
// tenth less time with POPCNT.
void Read(HalfScanner& scanner, const std::shared_ptr<const platform::FileBytes>& bytes,
          std::size_t from, std::size_t to) {
#if defined(TESVON_POPCOUNT_BUILD)
  if (text::sjis_blocks::HasPopcount()) {
    ReadWithPopcount(scanner, bytes, from, to);
    return;
  }
#endif
  scanner.Read(bytes, from, to);
}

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

}  // namespace

void ReadPart(const std::shared_ptr<const platform::FileBytes>& bytes, std::size_t begin,
              std::size_t end, PartLines& part) {
  HalfScanner scanner(part);
  Read(scanner, bytes, begin, end);
  scanner.Finish();
}

std::size_t PartBoundary(const platform::FileBytes& bytes, std::size_t from) {
  const char* data = bytes.Data();
  const std::size_t size = bytes.Size();
  for (std::size_t i = from; i < size; ++i) {
    if (data[i] == '\n') return i + 1;
    if (data[i] == '\r') return i + 1 < size && data[i + 1] == '\n' ? i + 2 : i + 1;
  }
  return size;
}

text::Encoding LikelyEncoding(std::string_view stretch) {
  for (const text::Encoding encoding : EncodingsTried)
    if (text::HoldsBytes(stretch, SearchKeyIn(encoding))) return encoding;
  return text::Encoding::ShiftJis;
}

bool LinesWhileReading::Finish(const std::shared_ptr<const platform::FileBytes>& bytes,
                               text::Encoding encoding) {
  for (const Half& half : halves_)
    if (half.failure) std::rethrow_exception(half.failure);
  Half& first = halves_[0];
  Half& second = halves_[1];
  const std::size_t size = bytes->Size();
  if (!second.started || first.bytes != bytes || second.bytes != bytes || second.begin > size ||
      second.done > size || !first.started || first.lines.encoding != encoding ||
      second.lines.encoding != encoding)
    return false;
  Read(first.scanner, bytes, first.done, second.begin);
  first.scanner.Finish();
  Read(second.scanner, bytes, second.done, size);
  second.scanner.Finish();
  return true;
}

void LinesWhileReading::FindLines(int which,
                                  const std::shared_ptr<const platform::FileBytes>& bytes,
                                  std::size_t end) {
  Half& half = halves_[which];
  if (half.failure) return;
  try {
    if (!half.bytes) half.bytes = bytes;
    const char* data = bytes->Data();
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
        half.done = text::ByteOrderMarkBytes({data, end}, half.lines.encoding);
      }
    } else if (!half.started) {
      // A line that runs on through many stretches is looked at once: the
      // bytes already seen to hold no line end are not searched again.
      const std::size_t from = std::max(second_, half.searched);
      const std::size_t start = FirstLineStart(data, from, end);
      if (start > end) {
        // No line end whole yet; a CR at the end may still begin a CR LF.
        half.searched = std::max(from, end - 1);
        return;
      }
      half.started = true;
      half.lines.encoding = LikelyEncoding({data + start, end - start});
      half.begin = start;
      half.done = start;
      half.searched = start;
    }
    if (limit < 2) return;
    // As above: only the bytes not yet searched, from the last line's start
    // or from where the last search stopped.
    const std::size_t from = std::max(half.done, half.searched);
    const std::size_t found = LastLineStart(data, from, limit);
    half.searched = std::max(from, limit - 1);
    if (found > from) {
      Read(half.scanner, bytes, half.done, found);
      half.done = found;
    }
  } catch (...) {
    half.failure = std::current_exception();
  }
}

}  // namespace tesvon::log
