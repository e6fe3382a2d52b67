#include "platform/line_file_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_bytes.h"

namespace tesvon::platform {
void LineFileWriter::BufferDeleter::operator()(char* buffer) const {
  FreeLargeBlock(buffer, kWriteBufferSize);
}

void LineFileWriter::Begin() {
  if (!buffer_) buffer_.reset(static_cast<char*>(AllocateLargeBlock(kWriteBufferSize)));
  DropUnwritten();
  written_ = 0;
  capacity_ = kWriteBufferSize;
}

void LineFileWriter::writeSlow(std::string_view bytes) {
  if (file_ == kNoFile || error_ != 0) return;
  flush();
  if (error_ == 0 && bytes.size() < kWriteBufferSize) {
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
    return;
  }
  // A line larger than the buffer goes out directly.
  if (error_ == 0) error_ = WriteAll(file_, bytes.data(), bytes.size(), base_ + written_);
  if (error_ == 0) written_ += bytes.size();
  capacity_ = error_ == 0 ? kWriteBufferSize : 0;
}

void LineFileWriter::DropUnwritten() {
  stretches_.clear();
  queued_ = 0;
  lasting_ = 0;
  used_ = 0;
  capacity_ = 0;
}

void LineFileWriter::writeLasting(std::string_view bytes) {
  if (!kGathers || bytes.size() < kLastingFrom || file_ == kNoFile || error_ != 0) {
    write(bytes);
    return;
  }
  if (stretches_.empty()) stretches_.reserve(kMaxStretches);
  if (used_ > queued_) {
    stretches_.push_back({buffer_.get() + queued_, used_ - queued_});
    queued_ = used_;
  }
  stretches_.push_back({bytes.data(), bytes.size()});
  lasting_ += bytes.size();
  // flush() may add the rest of the buffer as one more stretch.
  if (stretches_.size() + 1 >= kMaxStretches || lasting_ >= kMaxLasting) flush();
}

char* LineFileWriter::roomSlow(std::size_t size) {
  if (file_ == kNoFile || error_ != 0 || size > kWriteBufferSize) return nullptr;
  flush();
  return error_ == 0 ? buffer_.get() : nullptr;
}

void LineFileWriter::flush() {
  if (!stretches_.empty()) {
    if (used_ > queued_) stretches_.push_back({buffer_.get() + queued_, used_ - queued_});
    if (error_ == 0)
      error_ = WriteGathered(file_, stretches_.data(), stretches_.size(), base_ + written_);
    if (error_ == 0) written_ += used_ + lasting_;
    stretches_.clear();
    queued_ = 0;
    lasting_ = 0;
  } else if (used_ > 0 && error_ == 0) {
    error_ = WriteAll(file_, buffer_.get(), used_, base_ + written_);
    if (error_ == 0) written_ += used_;
  }
  used_ = 0;
  capacity_ = error_ == 0 ? kWriteBufferSize : 0;
}

void LineFileWriter::cutBackTo(std::uint64_t size) {
  // Whatever waits for a gathered write goes out first, so that the bytes
  // kept are the file's and the buffer's only.
  if (!stretches_.empty()) flush();
  // A failed file takes nothing more, and its size no longer says where its
  // bytes end: the buffer stays empty and closed to writes.
  if (file_ == kNoFile || error_ != 0) return;
  if (size >= written_) {
    used_ = std::min(used_, static_cast<std::size_t>(size - written_));
  } else {
    used_ = 0;
    written_ = size;
  }
}

bool LineFileWriter::startPart(const LineFileWriter& whole, std::uint64_t offset) {
  discard();
  error_ = 0;
  if (whole.file_ == kNoFile || !whole.ownsFile_) {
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
  file_ = kNoFile;
  ownsFile_ = true;
  base_ = 0;
  DropUnwritten();
  return true;
}

bool LineFileWriter::adopt(LineFileWriter& part) {
  if (part.file_ != kNoFile) part.flush();
  flush();
  const bool fits = file_ != kNoFile && part.file_ == file_ && part.base_ == base_ + written_;
  if (fits) {
    written_ += part.written_;
    if (error_ == 0) error_ = part.error_;
    capacity_ = error_ == 0 ? kWriteBufferSize : 0;
  }
  part.discard();
  return fits;
}

}  // namespace tesvon::platform
