#pragma once
// Line files: reading a whole text file as lines of raw bytes, and writing
// lines that each end in CR LF.
//
// Line ends on reading: CR LF ends a line, and so do a lone LF and a lone CR
// (logs copied between systems often lose or keep stray CRs). A file that
// ends in a line end has no empty line after it; an empty file has no line.
// Bytes are never decoded or changed.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sjis_blocks.h"

namespace tesvon::platform {

// The whole content of a file, read once. Lines handed out by the reader are
// views into it, so they live as long as someone holds the FileBytes.
// kPadding zero bytes follow the content, so block scans may read past it.
class FileBytes {
 public:
  static constexpr std::size_t kPadding = 64;

  // Throws std::bad_alloc when the memory cannot be had.
  explicit FileBytes(std::size_t capacity);
  ~FileBytes();
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  friend class LineFileReader;
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  void* mapping_ = nullptr;  // large buffers come straight from mmap
  std::size_t mappingSize_ = 0;
};

// Reads a file in one go (a regular file in one read of its size; pipes and
// special files in growing blocks) and splits it into lines on demand,
// counting each line's characters on the way.
class LineFileReader {
 public:
  // Returns false and sets error() (an errno value) when the file cannot be
  // opened or read: missing, a folder, no permission, a read error midway.
  bool open(const std::string& path);
  bool atEnd() const { return !bytes_ || pos_ >= bytes_->size_; }
  // The next line without its line end; empty text once no line remains.
  // The view stays valid while buffer() is held.
  std::string_view readLine();
  // CharCount of the line readLine returned last.
  std::int64_t lastLineChars() const { return lastChars_; }
  void close();

  int error() const { return error_; }
  std::shared_ptr<const FileBytes> buffer() const { return bytes_; }

 private:
  void ReadAll(int fd, std::size_t capacity);
  void LoadBlock();

  std::shared_ptr<FileBytes> bytes_;
  std::size_t pos_ = 0;
  std::int64_t lastChars_ = 0;
  int error_ = 0;
  // The 64-byte block being scanned: its offset, and the line ends and
  // character starts in it. Blocks are scanned once each, in order, since a
  // character may begin in one block and end in the next.
  std::size_t block_ = 0;
  std::uint64_t ends_ = 0;
  std::uint64_t starts_ = 0;
  sjis_blocks::BlockScanner scanner_;
};

// Writes a file so that it appears whole or not at all: lines go through a
// large buffer into a temporary file in the target's folder, and close()
// renames that over the target only when everything was written. Until then
// an earlier file of that name stays exactly as it was; a writer destroyed
// without a successful close() leaves no trace.
class LineFileWriter {
 public:
  LineFileWriter();
  ~LineFileWriter();
  LineFileWriter(const LineFileWriter&) = delete;
  LineFileWriter& operator=(const LineFileWriter&) = delete;

  // Returns false and sets error() when the temporary file cannot be made.
  bool create(const std::string& path);
  // Appends bytes without a line end.
  void write(std::string_view bytes) {
    // The common case, a piece that fits the buffer, stays inline: pages
    // are written a few bytes at a time.
    if (bytes.size() <= capacity_ - used_) {
      std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
      return;
    }
    writeSlow(bytes);
  }
  // Ends the current line with CR LF.
  void endLine() { write("\r\n"); }
  // Writes the text and then CR LF; CR LF pairs inside it stand as they are.
  void writeLine(std::string_view text) {
    write(text);
    endLine();
  }
  // Flushes, closes and puts the file in place. Returns false and sets
  // error() when any write, the close or the rename failed; the target is
  // then unchanged.
  bool close();

  int error() const { return error_; }

 private:
  void writeSlow(std::string_view bytes);
  void flush();
  void discard();

  std::string path_;
  std::string tempPath_;
  int fd_ = -1;
  int error_ = 0;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
  // The buffer's size while a file is open and all is well; 0 otherwise, so
  // that every write takes the slow path, which checks. (A single counter
  // changes per write: two adjacent ones get merged into one vector update,
  // which stalls the next write's read of them.)
  std::size_t capacity_ = 0;
};

// A short Japanese reason for an errno value, for messages to the user.
std::string DescribeError(int error);

}  // namespace tesvon::platform
