#pragma once
// Writing a file of lines that each end in CR LF. Bytes are never decoded
// or changed.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_operations.h"
#include "platform/large_blocks.h"

namespace tesvon::platform {

// Makes SIGINT, SIGTERM, SIGHUP, SIGPIPE and SIGXFSZ remove the temporary file of every
// LineFileWriter in progress, on any thread, and then end the process as the
// signal would have (the default action, so the exit status shows the
// signal). A signal ignored when this is called stays ignored. Call it once
// at start-up, before other threads exist. Returns false when a handler
// could not be set.
bool InstallSignalCleanup();

// Writes a file so that it appears whole or not at all: lines go through a
// large buffer into a temporary file in the target's folder, and Close()
// renames that over the target only when everything was written. Until then
// an earlier file of that name stays exactly as it was; a writer destroyed
// without a successful Close() leaves no trace, and neither does a signal
// once InstallSignalCleanup() was called.
//
// The temporary file is ".<target name>.tesvon-<process id>-<random>", made
// readable by its owner only; Close() gives it the target's owner and group
// (as far as the process may set them), rights and POSIX access ACL, the
// rights narrowed where the owner or group cannot be kept so that no one
// gets access the target did not give; or, for a new file, what a file
// made in its folder gets (its default ACL, else 0666 less the umask); just
// before the rename. The temporary file is made, renamed and removed by its
// name in the target's folder, held open meanwhile, so that a target whose
// path fits the system's limit is written though the temporary file's whole
// path would not fit. After a failed write every later one is
// dropped and the buffer stays empty, whatever is asked of the writer
// before it is closed or given up. Create() removes the leftovers of a
// process killed outright while writing the same target: those whose
// process is gone and that were last written over a day ago.
//
// Writers may be used on several threads at once, each by one thread.
class LineFileWriter {
 public:
  // Makes, writes and puts its files in place through `files`, which must
  // outlive it: the system's, or in a test a stand-in.
  explicit LineFileWriter(FileOperations& files = SystemFileOperations());
  ~LineFileWriter();
  LineFileWriter(const LineFileWriter&) = delete;
  LineFileWriter& operator=(const LineFileWriter&) = delete;

  // Returns false and sets Error() when the temporary file cannot be made.
  bool Create(const std::string& path);
  // Appends bytes without a line end.
  void Write(std::string_view bytes) {
    // The common case, a piece that fits the buffer, stays inline: pages
    // are written a few bytes at a time.
    if (bytes.size() <= capacity_ - used_) {
      std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
      return;
    }
    WriteSlow(bytes);
  }
  // Appends bytes that stay where they are, unchanged, until this writer is
  // closed or given up (the loaded log's own bytes). Where the system can
  // write many stretches of memory in one call, large ones go to the file
  // from where they are instead of through the buffer.
  void WriteLasting(std::string_view bytes);
  // Room for up to `size` bytes in the buffer, for a caller that works its
  // bytes out in place: a pointer to at least `size` writable bytes, of
  // which Commit() then adds the first ones used. Null when `size` is more
  // than the buffer holds or the file has failed; Write() takes the bytes
  // then.
  char* Room(std::size_t size) {
    if (size <= capacity_ - used_) return buffer_.get() + used_;
    return RoomSlow(size);
  }
  // Adds the first `size` bytes of the room just given. REQUIRES: Room()
  // gave at least `size` bytes, and nothing was written since.
  void Commit(std::size_t size) { used_ += size; }
  // Ends the current line with CR LF.
  void EndLine() { Write("\r\n"); }
  // Writes the text and then CR LF; CR LF pairs inside it stand as they are.
  void WriteLine(std::string_view text) {
    Write(text);
    EndLine();
  }
  // Makes this writer a part of `whole`: it writes into whole's temporary
  // file from byte `offset` on, so that a second thread can write a later
  // stretch of the file while `whole` writes an earlier one. A part has no
  // file of its own: it is given up with Discard() or taken over with
  // Adopt(), never closed; it writes through whole's file operations, and
  // keeps them. Returns false and sets Error() when `whole` has no file
  // open.
  bool StartPart(const LineFileWriter& whole, std::uint64_t offset);
  // Takes over what `part` wrote when the part starts just where this
  // writer's bytes end: the writing then goes on after the part's bytes, and
  // a failure of the part becomes this file's failure. Returns false, and
  // takes nothing, when the part starts anywhere else; whatever it wrote
  // beyond this writer's end is cut off when the file is closed. The part is
  // given up either way.
  bool Adopt(LineFileWriter& part);
  // Drops every byte written after the first `size`, so that the writing
  // goes on from there (the file is cut to its end when it is closed).
  // Does nothing once the file has failed, as the writing will not go on.
  // REQUIRES: size <= Size().
  void CutBackTo(std::uint64_t size);
  // The bytes written so far, the buffered ones included; a part counts from
  // its offset.
  std::uint64_t Size() const { return written_ + used_ + lasting_; }
  // Flushes, closes and puts the file in place. Returns false and sets
  // Error() when any write, the close or the rename failed; the target is
  // then unchanged.
  bool Close();

  // Gives up the file being written: the temporary file is removed and the
  // target left as it was. Also done by the destructor.
  void Discard();

  int Error() const { return error_; }

 private:
  // An open file of the system: a descriptor, or a HANDLE on Windows, where
  // INVALID_HANDLE_VALUE is -1 too.
  static constexpr std::intptr_t NoFile = -1;
  // One huge page, which the buffer is taken from: a fresh buffer then costs
  // one fault instead of one per 4 KiB.
  static constexpr std::size_t WriteBufferSize = HugePageBytes;
  // Lasting bytes shorter than this are copied: a stretch of its own costs
  // the system more than the copy.
  static constexpr std::size_t LastingFrom = std::size_t{4} << 10;
  // The most stretches one gathered write is given, and the most lasting
  // bytes that wait for it.
  static constexpr std::size_t MaxStretches = 1024;
  static constexpr std::uint64_t MaxLasting = std::uint64_t{16} << 20;

  // Gives up a part, which leaves its whole's file open; false for a writer
  // that is no part.
  bool DropPart();
  // Readies the buffer for a file just created.
  void Begin();
  // Forgets every byte not yet in the file; nothing more is taken until the
  // next Begin().
  void DropUnwritten();
  void WriteSlow(std::string_view bytes);
  char* RoomSlow(std::size_t size);
  void Flush();

  // Takes the temporary file's slot back and closes the folder.
  void ReleaseFolder();

  FileOperations* files_;
  std::string path_;
  // The output's folder part, held open as `folderHandle_` while the
  // temporary file `tempName_` is in it.
  std::string folder_;
  std::intptr_t folderHandle_ = NoFile;
  std::string tempName_;
  std::intptr_t file_ = NoFile;
  // False for a part, whose file belongs to its whole.
  bool ownsFile_ = true;
  // Where this writer's bytes start in the file (0 but for a part), and how
  // many of them are in the file already.
  std::uint64_t base_ = 0;
  std::uint64_t written_ = 0;
  int slot_ = -1;  // the temporary file's entry for the signal handler
  int error_ = 0;
  struct BufferDeleter {
    void operator()(char* buffer) const;
  };
  std::unique_ptr<char[], BufferDeleter> buffer_;
  std::size_t used_ = 0;
  // Stretches waiting for one gathered write, in file order: lasting bytes,
  // and the parts of the buffer between them. The buffer's first `queued_`
  // bytes are in them already; `lasting_` counts the lasting bytes.
  std::vector<std::string_view> stretches_;
  std::size_t queued_ = 0;
  std::uint64_t lasting_ = 0;
  // The buffer's size while a file is open and all is well; 0 otherwise, so
  // that every write takes the slow path, which checks. `used_` never
  // exceeds it: after a failure both stay 0, and the room check
  // `capacity_ - used_` cannot wrap. (A single counter
  // changes per write: two adjacent ones get merged into one vector update,
  // which stalls the next write's read of them.)
  std::size_t capacity_ = 0;
};

}  // namespace tesvon::platform
