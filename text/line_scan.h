#pragma once
// Splitting bytes in memory into lines, counting each line's characters on
// the way, 64 bytes at a time with the block scanner of the encoding.
//
// Line ends: CR LF ends a line, and so do a lone LF and a lone CR (logs
// copied between systems often lose or keep stray CRs). Bytes that end in a
// line end have no empty line after it; no bytes have no line. Bytes are
// never decoded or changed.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/encoding.h"
#include "text/eucjp_blocks.h"
#include "text/sjis_blocks.h"
#include "text/utf8_blocks.h"

namespace tesvon::text {

// The bytes a LineScan reads past the content it is given: blocks are read
// whole, with the bytes after them that their characters depend on.
inline constexpr std::size_t LineScanPadding = 128;

// The lines of a stretch of bytes, handed out one by one or all at once.
// Holds no bytes of its own: the lines are views into the bytes it was
// started on, which must outlive it.
class LineScan {
 public:
  // Hands out the lines of bytes [begin, end) of the `size` bytes at
  // `data`, in `encoding`. REQUIRES: LineScanPadding zero bytes follow the
  // `size` bytes; begin and end are 0, `size`, or just after a line end; or
  // begin is just after a UTF-8 byte order mark at the start, for UTF-8.
  void Start(const char* data, std::size_t size, std::size_t begin, std::size_t end,
             Encoding encoding);
  // No lines, until the next Start.
  void Clear();
  bool AtEnd() const { return data_ == nullptr || pos_ >= end_; }
  // The next line without its line end; empty text once no line remains.
  std::string_view ReadLine();
  // CharCount of the line ReadLine returned last.
  std::int64_t LastLineChars() const { return lastChars_; }
  // Calls line(text, chars) for every line left, in order, with what
  // ReadLine and LastLineChars would give for it, and leaves the scan at
  // its end. Faster than ReadLine for many lines: every line that ends in
  // a 64-byte block is taken from that block's masks in one go.
  template <typename Line>
  void ReadAllLines(Line&& line);
  Encoding TextEncoding() const { return encoding_; }
  // Whether the blocks scanned so far held a byte that is in no text of the
  // encoding, UTF-8 or EUC-JP (see their block scanners); a text without
  // one cannot hold the other encodings' search keys. Always true for
  // Shift_JIS, which is not looked at this way.
  bool SawStrayBytes() const;

 private:
  void LoadBlock();
  // ReadAllLines with the scanner of the encoding.
  template <typename Scanner, typename Line>
  void ReadAllLinesWith(Scanner& kept, Line&& line);
  // Where the next line starts after the line end at base[end]: a CR LF is
  // one line end unless the part ends between its two bytes.
  static std::size_t AfterLineEnd(const char* base, std::size_t end, std::size_t partEnd) {
    return base[end] == '\r' && end + 1 < partEnd && base[end + 1] == '\n' ? end + 2 : end + 1;
  }
  // The characters starting in `live` bytes of a block before byte `at`.
  static std::int64_t CharsBefore(std::uint64_t starts, std::uint64_t live, int at) {
    return sjis_blocks::CountBits(starts & live & ((std::uint64_t{1} << at) - 1));
  }

  const char* data_ = nullptr;
  std::size_t size_ = 0;  // of the content, before the padding
  std::size_t pos_ = 0;
  std::size_t end_ = 0;  // where the lines this scan hands out stop
  std::int64_t lastChars_ = 0;
  // The 64-byte block being scanned: its offset, and the line ends and
  // character starts in it. Blocks are scanned once each, in order, since a
  // character may begin in one block and end in the next; the scanner is
  // the one of the encoding.
  std::size_t block_ = 0;
  std::uint64_t ends_ = 0;
  std::uint64_t starts_ = 0;
  Encoding encoding_ = Encoding::ShiftJis;
  sjis_blocks::BlockScanner sjisScanner_;
  utf8_blocks::BlockScanner utf8Scanner_;
  eucjp_blocks::BlockScanner eucJpScanner_;
};

template <typename Line>
void LineScan::ReadAllLines(Line&& line) {
  if (AtEnd()) return;
  // The encoding is looked at once, not for each block.
  switch (encoding_) {
    case Encoding::Utf8:
      ReadAllLinesWith(utf8Scanner_, line);
      return;
    case Encoding::EucJp:
      ReadAllLinesWith(eucJpScanner_, line);
      return;
    case Encoding::ShiftJis:
      break;
  }
  ReadAllLinesWith(sjisScanner_, line);
}

template <typename Scanner, typename Line>
void LineScan::ReadAllLinesWith(Scanner& kept, Line&& line) {
  const char* base = data_;
  const auto* ubase = reinterpret_cast<const unsigned char*>(base);
  // A part ends just after a line end, so no line runs past it.
  const std::size_t size = end_;
  const std::size_t fileSize = size_;
  // The scan's state lives in locals here: the calls to `line` write memory
  // the compiler cannot tell apart from this reader's members.
  std::size_t block = block_;
  std::uint64_t ends = ends_;
  std::uint64_t starts = starts_;
  Scanner scanner = kept;
  const auto load = [&] {
    ends = scanner.Scan(ubase + block, starts).ends;
    if (fileSize - block < 64) {
      // The padding after the content is no part of any line.
      const std::uint64_t inside = (std::uint64_t{1} << (fileSize - block)) - 1;
      ends &= inside;
      starts &= inside;
    }
  };
  std::size_t begin = pos_;
  while (begin - block >= 64) {
    block += 64;
    load();
  }
  std::uint64_t live = ~std::uint64_t{0} << (begin - block);
  std::int64_t chars = 0;  // of the line from `begin`, in the blocks before
  for (;;) {
    std::uint64_t found = ends & live;
    while (found != 0) {
      const int at = std::countr_zero(found);
      chars += CharsBefore(starts, live, at);
      const std::size_t end = block + static_cast<std::size_t>(at);
      line(std::string_view(base + begin, end - begin), chars);
      begin = AfterLineEnd(base, end, size);
      chars = 0;
      if (begin >= size) break;
      // A CR LF that ends the block moves the next line into the next one.
      if (begin - block >= 64) break;
      live = ~std::uint64_t{0} << (begin - block);
      found = ends & live;
    }
    if (begin >= size) break;
    // Unless a CR LF just carried the next line past this block, the
    // current line goes on through the rest of it.
    if (begin < block + 64) chars += sjis_blocks::CountBits(starts & live);
    block += 64;
    if (block >= size) {
      // The last line, with no line end.
      line(std::string_view(base + begin, size - begin), chars);
      break;
    }
    load();
    live = begin > block ? ~std::uint64_t{0} << (begin - block) : ~std::uint64_t{0};
  }
  block_ = block;
  ends_ = ends;
  starts_ = starts;
  kept = scanner;
  pos_ = size;
  lastChars_ = 0;
}

}  // namespace tesvon::text
