#pragma once
// Reading a whole text file as lines of raw bytes.
//
// Line ends on reading: CR LF ends a line, and so do a lone LF and a lone CR
// (logs copied between systems often lose or keep stray CRs). A file that
// ends in a line end has no empty line after it; an empty file has no line.
// Bytes are never decoded or changed.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_bytes.h"
#include "text/encoding.h"
#include "text/eucjp_blocks.h"
#include "text/sjis_blocks.h"
#include "text/utf8_blocks.h"

namespace tesvon::platform {

// Told about a large file's bytes while they are read, so that work on them
// can start before the rest is read, while they are still in the cache.
class ReadListener {
 public:
  // A large file is read in two halves at once on a machine with a second
  // core; this is called first, with where the second half starts. Nothing
  // is called for other files.
  virtual void Halves(std::size_t second) = 0;
  // Called on the thread reading half `half` (0 from the file's start, 1
  // from the second half's) each time more of it is read: bytes [begin, end)
  // of `bytes` were just read, and every byte of that half before them. The
  // other half's bytes may be being read at that moment, and bytes.size() is
  // the size the system gave until the reading ends. Must not throw.
  virtual void Arrived(int half, const std::shared_ptr<const FileBytes>& bytes, std::size_t begin,
                       std::size_t end) = 0;

 protected:
  ~ReadListener() = default;
};

// Reads a regular file in one go (in one read of its size, or in growing
// blocks when the system reports no size) and splits it into lines on
// demand, counting each line's characters on the way in the encoding the
// lines are read in (Shift_JIS after open).
class LineFileReader {
 public:
  // Returns false and sets error() when the file cannot be opened or read:
  // an errno value (missing, a folder, no permission, no memory for it, a
  // read error midway), NotRegularFile (a FIFO, a device, a socket: what
  // may never end is not read at all) or Utf16File (the file begins with a
  // UTF-16 byte order mark; nothing after it is read).
  bool open(const std::string& path, ReadListener* listener = nullptr);
  // Reads the lines of bytes [begin, end) of a file already read, in
  // `encoding`, so that two readers can split one file's lines between
  // them. REQUIRES: begin and end are 0, the file's size, or just after a
  // line end; or begin is just after a UTF-8 byte order mark at the file's
  // start, for UTF-8.
  void openPart(std::shared_ptr<const FileBytes> bytes, std::size_t begin, std::size_t end,
                text::Encoding encoding = text::Encoding::ShiftJis);
  bool atEnd() const { return !bytes_ || pos_ >= end_; }
  // The next line without its line end; empty text once no line remains.
  // The view stays valid while buffer() is held.
  std::string_view readLine();
  // CharCount of the line readLine returned last.
  std::int64_t lastLineChars() const { return lastChars_; }
  // Calls line(text, chars) for every line left, in order, with what
  // readLine and lastLineChars would give for it, and leaves the reader at
  // its end. Faster than readLine for a whole file: every line that ends in
  // a 64-byte block is taken from that block's masks in one go.
  template <typename Line>
  void readAllLines(Line&& line);
  void close();
  text::Encoding encoding() const { return encoding_; }
  // Whether the blocks read so far held a byte that is in no text of the
  // encoding, UTF-8 or EUC-JP (see their block scanners); a text without
  // one cannot hold the other encodings' search keys. Always true for
  // Shift_JIS, which is not looked at this way.
  bool sawStrayBytes() const;

  int error() const { return error_; }
  std::shared_ptr<const FileBytes> buffer() const { return bytes_; }

 private:
  // Reads up to `count` bytes from `offset` on into `into`, stopping early
  // only at the end of the file; `got` says how many came. Returns 0 or an
  // errno value.
  static int ReadRangeAt(std::intptr_t file, char* into, std::size_t count, std::uint64_t offset,
                         std::size_t& got);
  // Reads the open file to its end into bytes_ or sets error_, telling
  // `listener`, if any, about the halves of a large file as they are read.
  void ReadAll(std::intptr_t file, std::size_t capacity, ReadListener* listener);
  // Reads `count` bytes from `begin` on into the same place of `bytes`, as
  // ReadRangeAt does, telling `listener` about each stretch read.
  static int ReadHalf(std::intptr_t file, const std::shared_ptr<FileBytes>& bytes,
                      std::size_t begin, std::size_t count, int half, ReadListener* listener,
                      std::size_t& got);
  // After a successful read: the reading starts at the first line.
  void Start() { Start(0, bytes_->size_); }
  void Start(std::size_t begin, std::size_t end);
  void LoadBlock();
  // readAllLines with the scanner of the encoding.
  template <typename Scanner, typename Line>
  void ReadAllLinesWith(Scanner& kept, Line&& line);
  // Where the next line starts after the line end at base[end]: a CR LF is
  // one line end unless the part ends between its two bytes.
  static std::size_t AfterLineEnd(const char* base, std::size_t end, std::size_t partEnd) {
    return base[end] == '\r' && end + 1 < partEnd && base[end + 1] == '\n' ? end + 2 : end + 1;
  }
  // The characters starting in `live` bytes of a block before byte `at`.
  static std::int64_t CharsBefore(std::uint64_t starts, std::uint64_t live, int at) {
    return text::sjis_blocks::CountBits(starts & live & ((std::uint64_t{1} << at) - 1));
  }

  std::shared_ptr<const FileBytes> bytes_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;  // where the lines this reader hands out stop
  std::int64_t lastChars_ = 0;
  int error_ = 0;
  // The 64-byte block being scanned: its offset, and the line ends and
  // character starts in it. Blocks are scanned once each, in order, since a
  // character may begin in one block and end in the next; the scanner is
  // the one of the encoding.
  std::size_t block_ = 0;
  std::uint64_t ends_ = 0;
  std::uint64_t starts_ = 0;
  text::Encoding encoding_ = text::Encoding::ShiftJis;
  text::sjis_blocks::BlockScanner sjisScanner_;
  text::utf8_blocks::BlockScanner utf8Scanner_;
  text::eucjp_blocks::BlockScanner eucJpScanner_;
};

template <typename Line>
void LineFileReader::readAllLines(Line&& line) {
  if (atEnd()) return;
  // The encoding is looked at once, not for each block.
  switch (encoding_) {
    case text::Encoding::Utf8:
      ReadAllLinesWith(utf8Scanner_, line);
      return;
    case text::Encoding::EucJp:
      ReadAllLinesWith(eucJpScanner_, line);
      return;
    case text::Encoding::ShiftJis:
      break;
  }
  ReadAllLinesWith(sjisScanner_, line);
}

template <typename Scanner, typename Line>
void LineFileReader::ReadAllLinesWith(Scanner& kept, Line&& line) {
  const char* base = bytes_->data_;
  const auto* ubase = reinterpret_cast<const unsigned char*>(base);
  // A part ends just after a line end, so no line runs past it.
  const std::size_t size = end_;
  const std::size_t fileSize = bytes_->size_;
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
    if (begin < block + 64) chars += text::sjis_blocks::CountBits(starts & live);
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

}  // namespace tesvon::platform
