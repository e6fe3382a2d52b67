#include "platform/line_file_writer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/file_faults.h"
#include "platform/folders.h"
#include "platform/large_blocks.h"
#include "platform/system_files.h"

namespace tesvon::platform {
namespace {

// Temporary files are named ".<output name>.tesvon-<process id>-<random>"
// beside their output, so that a leftover says what it was for and who made
// it.
constexpr std::string_view TempMark = ".tesvon-";
// A leftover of a process that was ended outright (SIGKILL, Task Manager, a
// crash, a power cut) is removed by a later export of the same output once
// it is this old and its process is gone. The age keeps files alone that a
// process of the same number on another machine sharing the folder may
// still be writing.
constexpr std::int64_t LeftoverAge = 24 * 60 * 60;

// ---------------------------------------------------------------------------
// The files in progress, for the handler that removes them when the process
// is told to end (a signal, or on Windows the console's Ctrl+C, Ctrl+Break
// and close, handled on a thread of its own while the writers go on).
//
// A fixed table, so that the handler reads nothing that another thread may
// free: each slot holds a path in the system's form and its state, and moves
// Free -> Live when a writer has made its file, and back when the writer is
// done with it. The handler takes Live slots (Live -> Taken), so a path is
// removed once, and a writer that finds its slot taken leaves it alone: the
// process is ending. (Filling marks a slot chosen by a thread that is still
// making its file.)
//
// A slot's path is a name in a folder the writer holds open (the whole path
// on Windows, where no folder is held); the writer closes the folder only
// after it has taken its slot back, and leaves it open, as the file, when
// the handler took the slot first.
//
// Making a file and entering it are one step for the handler: the thread
// that makes a file holds the endings back meanwhile, and counts itself in
// `gEntering`; the handler, on any other thread, first raises `gEnding`, so
// that no new file is begun, then waits until `gEntering` is 0.
enum SlotState : int { Free = 0, Filling = 1, Live = 2, Taken = 3 };
constexpr int Slots = 256;
constexpr std::size_t SlotPath = 4096;  // in the system's units, with the final 0
std::atomic<int> gSlotState[Slots];
os::File gSlotFolder[Slots];
os::PathChar gSlotPath[Slots][SlotPath];
std::atomic<int> gEntering{0};
std::atomic<bool> gEnding{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Runs in a signal handler: atomics and the removal only.
void RemoveFilesInProgress() {
  gEnding.store(true);
  while (gEntering.load() != 0) os::YieldToOthers();
  for (int i = 0; i < Slots; ++i) {
    int live = Live;
    // On Windows the name goes now, and the file itself when the ending
    // process closes it.
    if (gSlotState[i].compare_exchange_strong(live, Taken))
      os::RemoveFile(gSlotFolder[i], gSlotPath[i]);
  }
}

// What CreateEntered does with the endings held back.
struct Entering {
  os::File folder;
  const os::SystemPath& name;
  os::File file;
  int slot;
  int error;
};

void CreateAndEnter(void* context) {
  auto& e = *static_cast<Entering*>(context);
  gEntering.fetch_add(1);
  e.error = EINTR;
  e.slot = -1;
  if (!gEnding.load()) {
    for (int i = 0; i < Slots && e.name.size() < SlotPath; ++i) {
      int free = Free;
      if (gSlotState[i].load(std::memory_order_relaxed) == Free &&
          gSlotState[i].compare_exchange_strong(free, Filling)) {
        gSlotFolder[i] = e.folder;
        std::memcpy(gSlotPath[i], e.name.c_str(), (e.name.size() + 1) * sizeof(os::PathChar));
        e.slot = i;
        break;
      }
    }
    e.error = InjectedFileFault("create");
    if (e.error == 0) e.error = os::CreateNew(e.folder, e.name, e.file);
    if (e.slot >= 0) gSlotState[e.slot].store(e.error == 0 ? Live : Free);
  }
  gEntering.fetch_sub(1);
  if (e.error != 0) e.slot = -1;
}

// Creates `name` in `folder` for writing, entered in the table. Returns 0
// with the file and its slot (-1 when the table was full or the path too
// long: the file is then written without the handler's protection), or an
// errno value.
int CreateEntered(os::File folder, const os::SystemPath& name, os::File& file, int& slot) {
  Entering entering{folder, name, 0, -1, 0};
  os::WithEndsHeld(CreateAndEnter, &entering);
  file = entering.file;
  slot = entering.slot;
  return entering.error;
}

// Takes a slot back; false when the handler took it first, and may be
// using its folder.
bool Leave(int& slot) {
  if (slot < 0) return true;
  int live = Live;
  const bool left = gSlotState[slot].compare_exchange_strong(live, Free);
  slot = -1;
  return left;
}

// The start every temporary file of `base` has: ".<base>.tesvon-", the name
// shortened (on a UTF-8 boundary) so that a whole temporary name stays
// within the 255 bytes, or on Windows 255 UTF-16 units, a name may have.
std::string TempPrefix(std::string_view base) {
  constexpr std::size_t BaseRoom = 255 - 1 - TempMark.size() - 30;
  if (base.size() > BaseRoom) {
    std::size_t cut = BaseRoom;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base = base.substr(0, cut);
  }
  std::string prefix = ".";
  prefix += base;
  prefix += TempMark;
  return prefix;
}

// Removes the leftovers of earlier runs for an output: temporary files of
// its name whose process no longer runs, last written over a day ago.
void RemoveLeftovers(const std::string& folder, os::File held, const std::string& prefix) {
  const std::uint64_t self = os::ProcessId();
  for (const os::FolderFile& file : os::FilesStartingWith(folder, prefix)) {
    const std::string_view rest = std::string_view(file.name).substr(prefix.size());
    std::uint64_t process = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), process);
    if (ec != std::errc() || end == rest.data() || end == rest.data() + rest.size() ||
        *end != '-' || process == 0 || process == self)
      continue;
    if (file.ageSeconds < LeftoverAge || os::ProcessRuns(process)) continue;
    os::RemoveFile(held, os::NameIn(folder, file.name).c_str());
  }
}

// The system's write calls, each of which a test may make fail.
int SystemWrite(os::File file, const char* bytes, std::size_t size, std::uint64_t offset) {
  if (const int injected = InjectedFileFault("write"); injected != 0) return injected;
  return os::WriteAt(file, bytes, size, offset);
}

int WriteGathered(os::File file, const std::string_view* stretches, std::size_t count,
                  std::uint64_t offset) {
  if (const int injected = InjectedFileFault("write"); injected != 0) return injected;
  return os::WriteGatheredAt(file, stretches, count, offset);
}

}  // namespace

bool InstallSignalCleanup() { return os::RunOnEnd(RemoveFilesInProgress); }

LineFileWriter::LineFileWriter() = default;

LineFileWriter::~LineFileWriter() { Discard(); }

bool LineFileWriter::Create(const std::string& path) {
  Discard();
  error_ = 0;
  path_ = path;
  const std::size_t folderLength = FolderLength(path);
  folder_ = path.substr(0, folderLength);
  const std::string prefix = TempPrefix(std::string_view(path).substr(folderLength));
  if (os::ToSystemPath(path).empty()) {
    error_ = ENOENT;
    return false;
  }
  // The temporary file is made, put in place and removed by its name in
  // the folder held open: its whole path is longer than the output's and
  // may pass the system's limit where the output's does not.
  if ((error_ = os::OpenFolder(folder_, folderHandle_)) != 0) {
    folderHandle_ = NoFile;
    return false;
  }
  RemoveLeftovers(folder_, folderHandle_, prefix);

  thread_local std::mt19937_64 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "%llu-%016llx",
                  static_cast<unsigned long long>(os::ProcessId()),
                  static_cast<unsigned long long>(random()));
    tempName_ = prefix + suffix;
    os::File file = NoFile;
    error_ = CreateEntered(folderHandle_, os::NameIn(folder_, tempName_), file, slot_);
    if (error_ == 0) {
      file_ = file;
      Begin();
      return true;
    }
    if (error_ != EEXIST) break;
  }
  tempName_.clear();
  ReleaseFolder();
  return false;
}

bool LineFileWriter::Close() {
  if (file_ == NoFile || !ownsFile_) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  Flush();
  // A part that was not taken over may have left bytes past the end.
  if (error_ == 0) error_ = InjectedFileFault("cut");
  if (error_ == 0) error_ = os::CutTo(file_, written_);
  if (error_ == 0) error_ = os::GiveRights(file_, path_);
  const int injected = InjectedFileFault("close");
  const int closed = os::CloseFile(file_);
  if (error_ == 0) error_ = closed != 0 ? closed : injected;
  file_ = NoFile;
  capacity_ = 0;
  const os::SystemPath temp = os::NameIn(folder_, tempName_);
  if (error_ == 0) error_ = InjectedFileFault("rename");
  if (error_ == 0)
    error_ = os::PutInPlace(folderHandle_, temp,
                            os::NameIn(folder_, std::string_view(path_).substr(folder_.size())));
  if (error_ != 0) os::RemoveFile(folderHandle_, temp.c_str());
  tempName_.clear();
  // Left only now: an ending before the rename must still find the file.
  ReleaseFolder();
  return error_ == 0;
}

void LineFileWriter::Discard() {
  if (DropPart()) return;
  if (file_ != NoFile) os::CloseFile(file_);
  file_ = NoFile;
  if (!tempName_.empty()) {
    os::RemoveFile(folderHandle_, os::NameIn(folder_, tempName_).c_str());
    tempName_.clear();
  }
  ReleaseFolder();
  DropUnwritten();
}

void LineFileWriter::ReleaseFolder() {
  // A slot the handler took may still be in use: the process is ending,
  // and its folder stays open till then.
  if (Leave(slot_) && folderHandle_ != NoFile) os::CloseFolder(folderHandle_);
  folderHandle_ = NoFile;
}

void LineFileWriter::BufferDeleter::operator()(char* buffer) const {
  FreeLargeBlock(buffer, WriteBufferSize);
}

void LineFileWriter::Begin() {
  if (!buffer_) buffer_.reset(static_cast<char*>(AllocateLargeBlock(WriteBufferSize)));
  DropUnwritten();
  written_ = 0;
  capacity_ = WriteBufferSize;
}

void LineFileWriter::WriteSlow(std::string_view bytes) {
  if (file_ == NoFile || error_ != 0) return;
  Flush();
  if (error_ == 0 && bytes.size() < WriteBufferSize) {
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
    return;
  }
  // A line larger than the buffer goes out directly.
  if (error_ == 0) error_ = SystemWrite(file_, bytes.data(), bytes.size(), base_ + written_);
  if (error_ == 0) written_ += bytes.size();
  capacity_ = error_ == 0 ? WriteBufferSize : 0;
}

void LineFileWriter::DropUnwritten() {
  stretches_.clear();
  queued_ = 0;
  lasting_ = 0;
  used_ = 0;
  capacity_ = 0;
}

void LineFileWriter::WriteLasting(std::string_view bytes) {
  if (!os::Gathers || bytes.size() < LastingFrom || file_ == NoFile || error_ != 0) {
    Write(bytes);
    return;
  }
  if (stretches_.empty()) stretches_.reserve(MaxStretches);
  if (used_ > queued_) {
    stretches_.emplace_back(buffer_.get() + queued_, used_ - queued_);
    queued_ = used_;
  }
  stretches_.push_back(bytes);
  lasting_ += bytes.size();
  // Flush() may add the rest of the buffer as one more stretch.
  if (stretches_.size() + 1 >= MaxStretches || lasting_ >= MaxLasting) Flush();
}

char* LineFileWriter::RoomSlow(std::size_t size) {
  if (file_ == NoFile || error_ != 0 || size > WriteBufferSize) return nullptr;
  Flush();
  return error_ == 0 ? buffer_.get() : nullptr;
}

void LineFileWriter::Flush() {
  if (!stretches_.empty()) {
    if (used_ > queued_) stretches_.emplace_back(buffer_.get() + queued_, used_ - queued_);
    if (error_ == 0)
      error_ = WriteGathered(file_, stretches_.data(), stretches_.size(), base_ + written_);
    if (error_ == 0) written_ += used_ + lasting_;
    stretches_.clear();
    queued_ = 0;
    lasting_ = 0;
  } else if (used_ > 0 && error_ == 0) {
    error_ = SystemWrite(file_, buffer_.get(), used_, base_ + written_);
    if (error_ == 0) written_ += used_;
  }
  used_ = 0;
  capacity_ = error_ == 0 ? WriteBufferSize : 0;
}

void LineFileWriter::CutBackTo(std::uint64_t size) {
  // Whatever waits for a gathered write goes out first, so that the bytes
  // kept are the file's and the buffer's only.
  if (!stretches_.empty()) Flush();
  // A failed file takes nothing more, and its size no longer says where its
  // bytes end: the buffer stays empty and closed to writes.
  if (file_ == NoFile || error_ != 0) return;
  if (size >= written_) {
    used_ = std::min(used_, static_cast<std::size_t>(size - written_));
  } else {
    used_ = 0;
    written_ = size;
  }
}

bool LineFileWriter::StartPart(const LineFileWriter& whole, std::uint64_t offset) {
  Discard();
  error_ = 0;
  if (whole.file_ == NoFile || !whole.ownsFile_) {
    error_ = EBADF;
    return false;
  }
  file_ = whole.file_;
  ownsFile_ = false;
  Begin();
  base_ = offset;
  return true;
}

bool LineFileWriter::DropPart() {
  if (ownsFile_) return false;
  // The file and its name belong to the whole.
  file_ = NoFile;
  ownsFile_ = true;
  base_ = 0;
  DropUnwritten();
  return true;
}

bool LineFileWriter::Adopt(LineFileWriter& part) {
  if (part.file_ != NoFile) part.Flush();
  Flush();
  const bool fits = file_ != NoFile && part.file_ == file_ && part.base_ == base_ + written_;
  if (fits) {
    written_ += part.written_;
    if (error_ == 0) error_ = part.error_;
    capacity_ = error_ == 0 ? WriteBufferSize : 0;
  }
  part.Discard();
  return fits;
}

}  // namespace tesvon::platform
