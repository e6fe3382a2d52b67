#pragma once
// The lines of a loaded file, kept as views into the file's own bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/file_bytes.h"
#include "text/encoding.h"

namespace tesvon::log {

// The lines of one file, as views into its bytes, with each line's number of
// characters. 8 bytes per line: a line's end is found from the next line's
// start, less the line end between them.
class LineTable {
 public:
  // Line i for 1 <= i <= Size(); empty text for 0 or any index outside.
  std::string_view operator()(std::int64_t i) const {
    if (i < 1 || i > count_) return {};
    const std::uint64_t entry = Entry(i - 1);
    const std::uint64_t begin = entry >> BeginShift;
    const std::uint64_t end =
        i == count_ ? lastEnd_ : (Entry(i) >> BeginShift) - (entry & LineEndMask);
    return {bytes_->Data() + begin, static_cast<std::size_t>(end - begin)};
  }
  // The number of characters of line i, as text::CharCount counts them
  // in the table's encoding; 0 for an index outside.
  std::int64_t Chars(std::int64_t i) const {
    if (i < 1 || i > count_) return 0;
    const std::uint64_t chars = (Entry(i - 1) >> CharsShift) & CharsMask;
    return chars < CharsMask ? static_cast<std::int64_t>(chars) : CountChars(i);
  }
  std::int64_t Size() const { return count_; }
  // The last line of the run from line `first` on, up to `last`, in which
  // every line but the last is followed by CR LF and then the next line: the
  // run lies in the file as one stretch of bytes. Reads only the lengths of
  // the line ends. REQUIRES: 1 <= first <= last <= Size().
  std::int64_t CrLfRunEnd(std::int64_t first, std::int64_t last) const {
    std::int64_t j = first;
    while (j < last && (Entry(j - 1) & LineEndMask) == 2) ++j;
    return j;
  }

  // Drops every line and keeps `bytes` alive for the lines to come, whose
  // characters are those of `encoding`.
  void Reset(std::shared_ptr<const platform::FileBytes> bytes,
             text::Encoding encoding = text::Encoding::ShiftJis);
  text::Encoding TextEncoding() const { return encoding_; }
  // Moves every line of `later` after these, emptying it. REQUIRES: both
  // tables view the same bytes, and `later`'s lines follow these as Append
  // requires of a single line.
  void AppendAll(LineTable&& later);

  // Adds a line of `chars` characters. REQUIRES: `line` views the buffer
  // given to Reset, starts after every earlier line, and at most 3 bytes
  // (its line end) separate it from the line before, as LineFileReader hands
  // them out. Throws std::bad_alloc for a line starting 1 TiB or more into
  // its file, which the table cannot hold.
  void Append(std::string_view line, std::int64_t chars) {
    const auto begin = static_cast<std::uint64_t>(line.data() - bytes_->Data());
    if (begin > MaxBegin) TooLarge();
    if (count_ > 0) Entry(count_ - 1) |= begin - lastEnd_;
    if ((count_ & (BlockSize - 1)) == 0) AddBlock();
    const auto kept = static_cast<std::uint64_t>(chars) < CharsMask
                          ? static_cast<std::uint64_t>(chars)
                          : CharsMask;
    Entry(count_) = begin << BeginShift | kept << CharsShift;
    ++count_;
    lastEnd_ = begin + line.size();
  }

 private:
  // 2 MiB blocks: the size of a huge page.
  static constexpr int BlockBits = 18;
  static constexpr std::int64_t BlockSize = std::int64_t{1} << BlockBits;

  // The first block of a small file's table comes from the heap, where only
  // the part the lines fill becomes resident; every other block comes from
  // the system on huge pages, as does the first one of a file of
  // LargeFileBytes or more, whose lines fill most of it anyway: a huge page
  // costs one fault, its 4 KiB pages 512.
  static constexpr std::size_t LargeFileBytes = std::size_t{32} << 20;
  struct BlockDeleter {
    bool large = false;
    void operator()(std::uint64_t* block) const;
  };
  using Block = std::unique_ptr<std::uint64_t[], BlockDeleter>;

  void AddBlock();
  [[noreturn]] static void TooLarge();
  // The characters of line i counted again: lines too long for their count
  // to be kept.
  std::int64_t CountChars(std::int64_t i) const;

  std::uint64_t& Entry(std::int64_t index) const {
    return blocks_[static_cast<std::size_t>(index >> BlockBits)]
                  [static_cast<std::size_t>(index & (BlockSize - 1))];
  }

  // Entry j (line j + 1), from the top bit down: the line's start offset
  // (40 bits), its characters (22 bits; all ones when there are more, which
  // are then counted again), and the length of its line end (2 bits).
  static constexpr int CharsShift = 2;
  static constexpr int BeginShift = 24;
  static constexpr std::uint64_t LineEndMask = 3;
  static constexpr std::uint64_t CharsMask = (std::uint64_t{1} << (BeginShift - CharsShift)) - 1;
  static constexpr std::uint64_t MaxBegin = (std::uint64_t{1} << (64 - BeginShift)) - 1;

  std::shared_ptr<const platform::FileBytes> bytes_;
  text::Encoding encoding_ = text::Encoding::ShiftJis;
  // Fixed-size blocks, so growing never copies or doubles the index.
  std::vector<Block> blocks_;
  std::int64_t count_ = 0;
  std::uint64_t lastEnd_ = 0;
};

}  // namespace tesvon::log
