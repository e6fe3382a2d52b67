#include "platform/line_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_rights.h"
#include "platform/files_in_progress.h"
#include "platform/folders.h"
#include "platform/large_blocks.h"
#include "platform/system_files.h"
#include "platform/temp_names.h"

namespace tesvon::platform {

bool InstallSignalCleanup() { return os::RunOnEnd(RemoveFilesInProgress); }

LineFileWriter::LineFileWriter(FileOperations& files) : files_(&files) {}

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
  if ((error_ = files_->OpenFolder(folder_, folderHandle_)) != 0) {
    folderHandle_ = NoFile;
    return false;
  }
  RemoveLeftovers(folder_, folderHandle_, prefix);

  for (int attempt = 0; attempt < 100; ++attempt) {
    tempName_ = NewTempName(prefix);
    os::File file = NoFile;
    error_ = CreateEntered(*files_, folderHandle_, os::NameIn(folder_, tempName_), file, slot_);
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
  if (error_ == 0) error_ = files_->CutTo(file_, written_);
  if (error_ == 0) error_ = GiveRights(*files_, file_, path_);
  const int closed = files_->CloseFile(file_);
  if (error_ == 0) error_ = closed;
  file_ = NoFile;
  capacity_ = 0;
  const os::SystemPath temp = os::NameIn(folder_, tempName_);
  if (error_ == 0)
    error_ = files_->PutInPlace(
        folderHandle_, temp, os::NameIn(folder_, std::string_view(path_).substr(folder_.size())));
  if (error_ != 0) files_->RemoveFile(folderHandle_, temp);
  tempName_.clear();
  // Left only now: an ending before the rename must still find the file.
  ReleaseFolder();
  return error_ == 0;
}

void LineFileWriter::Discard() {
  if (DropPart()) return;
  if (file_ != NoFile) files_->CloseFile(file_);
  file_ = NoFile;
  if (!tempName_.empty()) {
    files_->RemoveFile(folderHandle_, os::NameIn(folder_, tempName_));
    tempName_.clear();
  }
  ReleaseFolder();
  DropUnwritten();
}

void LineFileWriter::ReleaseFolder() {
  // A slot the handler took may still be in use: the process is ending,
  // and its folder stays open till then.
  if (LeaveTable(slot_) && folderHandle_ != NoFile) files_->CloseFolder(folderHandle_);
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
  if (error_ == 0) error_ = files_->WriteAt(file_, bytes.data(), bytes.size(), base_ + written_);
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
      error_ =
          files_->WriteGatheredAt(file_, stretches_.data(), stretches_.size(), base_ + written_);
    if (error_ == 0) written_ += used_ + lasting_;
    stretches_.clear();
    queued_ = 0;
    lasting_ = 0;
  } else if (used_ > 0 && error_ == 0) {
    error_ = files_->WriteAt(file_, buffer_.get(), used_, base_ + written_);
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
  files_ = whole.files_;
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
