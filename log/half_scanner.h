#pragma once
// Reading the lines of a log in two parts at once: each part's lines go into
// a line table of its own while its header candidates are noted
// (log/candidate_list.h), either after the whole file is read or, for a
// large log, while its two halves arrive. The document rule then walks the
// candidates of both parts in order (log_loader.cpp).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>

#include "log/candidate_list.h"
#include "log/line_table.h"
#include "platform/file_bytes.h"
#include "platform/line_file_reader.h"
#include "text/encoding.h"

namespace tesvon::log {

// The encodings a log may be read in, in the order they are tried.
inline constexpr text::Encoding EncodingsTried[] = {text::Encoding::ShiftJis, text::Encoding::Utf8,
                                                    text::Encoding::EucJp};

// The lines of one part of the file, and what the document rules need of
// them: everything else about a line is its character count, summed. The
// encoding is chosen before the first line is read.
struct PartLines {
  text::Encoding encoding = text::Encoding::ShiftJis;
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
class HalfScanner {
 public:
  explicit HalfScanner(PartLines& part) : part_(part) {}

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

// Reads the lines of bytes [begin, end) into `part`.
void ReadPart(const std::shared_ptr<const platform::FileBytes>& bytes, std::size_t begin,
              std::size_t end, PartLines& part);

// Where the second part starts: just after the first line end at or after
// `from`, or `size` when there is none.
std::size_t PartBoundary(const platform::FileBytes& bytes, std::size_t from);

// The encoding a log most likely is read in, from a stretch of it: the one
// whose search key comes first in the order the encodings are tried in, or
// Shift_JIS when none is there.
text::Encoding LikelyEncoding(std::string_view stretch);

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
  std::optional<text::Encoding> Chosen() const {
    const Half& first = halves_[0];
    const Half& second = halves_[1];
    if (!first.started || !second.started || first.lines.encoding != second.lines.encoding)
      return std::nullopt;
    return first.lines.encoding;
  }

  // After the whole file is read into `bytes`: reads the lines the halves
  // left, so that First and Second hold both parts, in `encoding`. False,
  // with nothing done, when the halves' work is no use: the file was read in
  // one go, moved to a larger buffer as it grew, or was cut short before the
  // second part, or a half read its lines in another encoding.
  bool Finish(const std::shared_ptr<const platform::FileBytes>& bytes, text::Encoding encoding);

  // The two parts, once Finish has returned true.
  PartLines& First() { return halves_[0].lines; }
  PartLines& Second() { return halves_[1].lines; }

 private:
  // Reads the lines of half `which` that lie whole in its bytes before `end`.
  void FindLines(int which, const std::shared_ptr<const platform::FileBytes>& bytes,
                 std::size_t end);

  struct Half {
    PartLines lines;
    HalfScanner scanner{lines};
    std::shared_ptr<const platform::FileBytes> bytes;
    bool started = false;   // whether its part's start and encoding are known
    std::size_t begin = 0;  // where its part starts
    std::size_t done = 0;   // where the lines read so far end
    // Where the search for a line end goes on: the bytes from `done` (or
    // from the second half's start, until its part starts) up to it hold
    // none that was shown whole.
    std::size_t searched = 0;
    std::exception_ptr failure;
  };
  platform::ReadListener* watcher_;
  std::size_t second_ = 0;
  Half halves_[2];
};

}  // namespace tesvon::log
