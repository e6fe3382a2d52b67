#pragma once
// The header candidates of one part of a log, found while its lines are read
// and kept in a few bytes each, for the document rule to walk afterwards
// (log_loader.cpp).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/encoding.h"
#include "text/numbers.h"
#include "text/text.h"

namespace tesvon::log {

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
inline std::int64_t BandValue(std::string_view header, text::Encoding encoding) {
  return text::RoundHalfEven(text::LeadingNumber(text::SliceChars(header, 24, 5, encoding)))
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
    if (chunks_.empty() || chunks_.back().size() + 5 * MaxNumberBytes > ChunkBytes) {
      chunks_.emplace_back();
      chunks_.back().reserve(ChunkBytes);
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
  static constexpr std::size_t ChunkBytes = std::size_t{1} << 16;
  static constexpr std::size_t MaxNumberBytes = 10;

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

}  // namespace tesvon::log
