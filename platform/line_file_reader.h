#pragma once
// Reading a whole text file as lines of raw bytes: the file is read into
// memory in one go (in two halves at once when it is large) and split into
// lines by text/line_scan.h, whose line ends it keeps. Bytes are never
// decoded or changed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_bytes.h"
#include "text/encoding.h"
#include "text/line_scan.h"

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
  // Returns false and sets Error() when the file cannot be opened or read:
  // an errno value (missing, a folder, no permission, no memory for it, a
  // read error midway), NotRegularFile (a FIFO, a device, a socket: what
  // may never end is not read at all) or Utf16File (the file begins with a
  // UTF-16 byte order mark; nothing after it is read).
  bool Open(const std::string& path, ReadListener* listener = nullptr);
  // Reads the lines of bytes [begin, end) of a file already read, in
  // `encoding`, so that two readers can split one file's lines between
  // them. REQUIRES: begin and end are 0, the file's size, or just after a
  // line end; or begin is just after a UTF-8 byte order mark at the file's
  // start, for UTF-8.
  void OpenPart(std::shared_ptr<const FileBytes> bytes, std::size_t begin, std::size_t end,
                text::Encoding encoding = text::Encoding::ShiftJis);
  bool AtEnd() const { return scan_.AtEnd(); }
  // The next line without its line end; empty text once no line remains.
  // The view stays valid while Buffer() is held.
  std::string_view ReadLine() { return scan_.ReadLine(); }
  // CharCount of the line ReadLine returned last.
  std::int64_t LastLineChars() const { return scan_.LastLineChars(); }
  // Calls line(text, chars) for every line left, in order, with what
  // ReadLine and LastLineChars would give for it, and leaves the reader at
  // its end. Faster than ReadLine for a whole file: every line that ends in
  // a 64-byte block is taken from that block's masks in one go.
  template <typename Line>
  void ReadAllLines(Line&& line) {
    scan_.ReadAllLines(std::forward<Line>(line));
  }
  void Close();
  text::Encoding TextEncoding() const { return scan_.TextEncoding(); }
  // Whether the blocks read so far held a byte that is in no text of the
  // encoding, UTF-8 or EUC-JP (see their block scanners); a text without
  // one cannot hold the other encodings' search keys. Always true for
  // Shift_JIS, which is not looked at this way.
  bool SawStrayBytes() const { return scan_.SawStrayBytes(); }

  int Error() const { return error_; }
  std::shared_ptr<const FileBytes> Buffer() const { return bytes_; }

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
  // After a successful read: the lines start at the file's start, in
  // Shift_JIS.
  void Start() {
    scan_.Start(bytes_->Data(), bytes_->Size(), 0, bytes_->Size(), text::Encoding::ShiftJis);
  }

  std::shared_ptr<const FileBytes> bytes_;
  int error_ = 0;
  text::LineScan scan_;
};

}  // namespace tesvon::platform
