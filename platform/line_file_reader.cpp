#include "platform/line_file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/messages.h"

namespace tesvon::platform {
namespace {

// read() moves at most about 2 GiB per call on Linux.
constexpr std::size_t kMaxReadChunk = std::size_t{1} << 30;

}  // namespace

bool LineFileReader::open(const std::string& path) {
  close();
  error_ = 0;
  // Only a regular file has an end: a FIFO, a device such as /dev/zero or a
  // socket may never stop giving bytes. They are refused before anything is
  // opened, since opening some of them already waits or acts.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error_ = errno;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile;
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  // The name may have been given to something else in between.
  if (::fstat(fd, &st) != 0)
    error_ = errno;
  else if (!S_ISREG(st.st_mode))
    error_ = S_ISDIR(st.st_mode) ? EISDIR : NotRegularFile;
  if (error_ != 0) {
    ::close(fd);
    return false;
  }
  // One byte more than the size, so that the read that finds the end needs
  // no larger buffer; files whose size the system does not know (those under
  // /proc say 0) start small and grow.
  const std::size_t capacity = st.st_size > 0
                             ? static_cast<std::size_t>(st.st_size) + 1
                             : std::size_t{1} << 16;
  try {
    ReadAll(fd, capacity);
  } catch (const std::bad_alloc&) {
    error_ = ENOMEM;
  }
  ::close(fd);
  if (error_ != 0) {
    bytes_.reset();
    return false;
  }
  pos_ = 0;
  lastChars_ = 0;
  block_ = 0;
  scanner_ = sjis_blocks::BlockScanner();
  if (bytes_->size_ > 0) LoadBlock();
  return true;
}

void LineFileReader::ReadAll(int fd, std::size_t capacity) {
  auto bytes = std::make_shared<FileBytes>(capacity);
  for (;;) {
    if (bytes->size_ == bytes->capacity_) {
      auto bigger = std::make_shared<FileBytes>(bytes->capacity_ * 2);
      std::memcpy(bigger->data_, bytes->data_, bytes->size_);
      bigger->size_ = bytes->size_;
      bytes = std::move(bigger);
    }
    const std::size_t room =
        std::min(bytes->capacity_ - bytes->size_, kMaxReadChunk);
    const ssize_t got = ::read(fd, bytes->data_ + bytes->size_, room);
    if (got < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return;
    }
    if (got == 0) break;
    bytes->size_ += static_cast<std::size_t>(got);
  }
  std::memset(bytes->data_ + bytes->size_, 0, FileBytes::kPadding);
  bytes_ = std::move(bytes);
}

void LineFileReader::LoadBlock() {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes_->data_) + block_;
  ends_ = scanner_.Scan(p, starts_).ends;
  const std::size_t left = bytes_->size_ - block_;
  if (left < 64) {
    // The padding after the content is no part of any line.
    const std::uint64_t inside = (std::uint64_t{1} << left) - 1;
    ends_ &= inside;
    starts_ &= inside;
  }
}

std::string_view LineFileReader::readLine() {
  if (atEnd()) {
    lastChars_ = 0;
    return {};
  }
  const char* base = bytes_->data_;
  const std::size_t size = bytes_->size_;
  const std::size_t begin = pos_;
  // A CR LF at the end of a block moves the next line past that block.
  while (pos_ - block_ >= 64) {
    block_ += 64;
    LoadBlock();
  }
  std::uint64_t live = ~std::uint64_t{0} << (pos_ - block_);
  std::int64_t chars = 0;
  for (;;) {
    const std::uint64_t ends = ends_ & live;
    if (ends != 0) {
      const int at = std::countr_zero(ends);
      chars += sjis_blocks::CountBits(starts_ & live &
                                      ((std::uint64_t{1} << at) - 1));
      const std::size_t end = block_ + static_cast<std::size_t>(at);
      std::size_t next = end + 1;
      if (base[end] == '\r' && next < size && base[next] == '\n') ++next;
      pos_ = next;
      lastChars_ = chars;
      return {base + begin, end - begin};
    }
    chars += sjis_blocks::CountBits(starts_ & live);
    block_ += 64;
    if (block_ >= size) {
      pos_ = size;
      lastChars_ = chars;
      return {base + begin, size - begin};
    }
    LoadBlock();
    live = ~std::uint64_t{0};
  }
}

void LineFileReader::close() {
  bytes_.reset();
  pos_ = 0;
}

}  // namespace tesvon::platform
