#include "platform/line_file_writer.h"

#include <cerrno>
#include <cstring>

namespace tesvon::platform {
void LineFileWriter::Begin() {
  if (!buffer_) buffer_.reset(new char[kWriteBufferSize]);
  used_ = 0;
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

void LineFileWriter::flush() {
  if (used_ > 0 && error_ == 0) error_ = WriteAll(file_, buffer_.get(), used_, base_ + written_);
  if (error_ == 0) written_ += used_;
  used_ = 0;
  capacity_ = error_ == 0 ? kWriteBufferSize : 0;
}

void LineFileWriter::cutBackTo(std::uint64_t size) {
  if (size >= written_) {
    used_ = static_cast<std::size_t>(size - written_);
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
  used_ = 0;
  capacity_ = 0;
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
