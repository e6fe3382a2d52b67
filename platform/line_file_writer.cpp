#include "platform/line_file_writer.h"

#include <cstring>

namespace tesvon::platform {
void LineFileWriter::Begin() {
  if (!buffer_) buffer_.reset(new char[kWriteBufferSize]);
  used_ = 0;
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
  if (error_ == 0) error_ = WriteAll(file_, bytes.data(), bytes.size());
  capacity_ = error_ == 0 ? kWriteBufferSize : 0;
}

void LineFileWriter::flush() {
  if (used_ > 0 && error_ == 0) error_ = WriteAll(file_, buffer_.get(), used_);
  used_ = 0;
  capacity_ = error_ == 0 ? kWriteBufferSize : 0;
}

void LineFileWriter::append(LineFileWriter& part) {
  if (part.file_ != kNoFile) part.flush();
  if (error_ == 0 && part.file_ == kNoFile) error_ = part.error_ != 0 ? part.error_ : EBADF;
  if (error_ == 0) error_ = part.error_;
  if (file_ == kNoFile || error_ != 0) {
    part.discard();
    capacity_ = 0;
    return;
  }
  flush();
  if (error_ == 0) error_ = CopyPart(part);
  part.discard();
  used_ = 0;
  capacity_ = error_ == 0 ? kWriteBufferSize : 0;
}

}  // namespace tesvon::platform
