#include "platform/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tesvon::platform {
namespace {

constexpr std::size_t kWriteBufferSize = std::size_t{1} << 20;
// read() moves at most about 2 GiB per call on Linux.
constexpr std::size_t kMaxReadChunk = std::size_t{1} << 30;

// First CR or LF in [p, end), or end.
const char* FindLineEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int mask = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#endif
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

mode_t NewFileMode() {
  // umask can only be read by setting it; the program has a single thread.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

FileBytes::FileBytes(std::size_t capacity)
    : data_(new char[capacity == 0 ? 1 : capacity]),
      capacity_(capacity == 0 ? 1 : capacity) {}

bool LineFileReader::open(const std::string& path) {
  close();
  error_ = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    error_ = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return false;
  }
  // One byte more than the size, so that the read that finds the end needs
  // no larger buffer; pipes and special files start small and grow.
  const std::size_t capacity = (S_ISREG(st.st_mode) && st.st_size > 0)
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
  return true;
}

void LineFileReader::ReadAll(int fd, std::size_t capacity) {
  auto bytes = std::make_shared<FileBytes>(capacity);
  for (;;) {
    if (bytes->size_ == bytes->capacity_) {
      auto bigger = std::make_shared<FileBytes>(bytes->capacity_ * 2);
      std::memcpy(bigger->data_.get(), bytes->data_.get(), bytes->size_);
      bigger->size_ = bytes->size_;
      bytes = std::move(bigger);
    }
    const std::size_t room =
        std::min(bytes->capacity_ - bytes->size_, kMaxReadChunk);
    const ssize_t got = ::read(fd, bytes->data_.get() + bytes->size_, room);
    if (got < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return;
    }
    if (got == 0) break;
    bytes->size_ += static_cast<std::size_t>(got);
  }
  bytes_ = std::move(bytes);
}

bool LineFileReader::atEnd() const { return !bytes_ || pos_ >= bytes_->size_; }

std::string_view LineFileReader::readLine() {
  if (atEnd()) return {};
  const char* base = bytes_->data_.get();
  const char* begin = base + pos_;
  const char* end = base + bytes_->size_;
  const char* lineEnd = FindLineEnd(begin, end);
  if (lineEnd == end) {
    pos_ = bytes_->size_;
  } else if (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') {
    pos_ = static_cast<std::size_t>(lineEnd + 2 - base);
  } else {
    pos_ = static_cast<std::size_t>(lineEnd + 1 - base);
  }
  return {begin, static_cast<std::size_t>(lineEnd - begin)};
}

void LineFileReader::close() {
  bytes_.reset();
  pos_ = 0;
}

LineFileWriter::LineFileWriter() = default;

LineFileWriter::~LineFileWriter() { discard(); }

bool LineFileWriter::create(const std::string& path) {
  discard();
  error_ = 0;
  path_ = path;
  const std::size_t slash = path.rfind('/');
  tempPath_ = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
              ".tesvon-XXXXXX";
  fd_ = ::mkostemp(tempPath_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    tempPath_.clear();
    return false;
  }
  if (!buffer_) buffer_.reset(new char[kWriteBufferSize]);
  used_ = 0;
  return true;
}

void LineFileWriter::write(std::string_view bytes) {
  if (fd_ < 0 || error_ != 0) return;
  if (bytes.size() <= kWriteBufferSize - used_) {
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  flush();
  if (bytes.size() < kWriteBufferSize) {
    std::memcpy(buffer_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
    return;
  }
  // A line larger than the buffer goes out directly.
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0 && error_ == 0) {
    const ssize_t n = ::write(fd_, p, std::min(left, kMaxReadChunk));
    if (n < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void LineFileWriter::flush() {
  std::size_t done = 0;
  while (done < used_ && error_ == 0) {
    const ssize_t n = ::write(fd_, buffer_.get() + done, used_ - done);
    if (n < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    done += static_cast<std::size_t>(n);
  }
  used_ = 0;
}

bool LineFileWriter::close() {
  if (fd_ < 0) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  flush();
  if (error_ == 0) {
    // Keep the permissions of the file being replaced; a new file gets the
    // usual ones rather than mkstemp's private 0600.
    struct stat st {};
    const mode_t mode = (::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                            ? (st.st_mode & 07777)
                            : NewFileMode();
    if (::fchmod(fd_, mode) != 0) error_ = errno;
  }
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  if (error_ == 0 && ::rename(tempPath_.c_str(), path_.c_str()) != 0)
    error_ = errno;
  if (error_ != 0) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
    return false;
  }
  tempPath_.clear();
  return true;
}

void LineFileWriter::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!tempPath_.empty()) {
    ::unlink(tempPath_.c_str());
    tempPath_.clear();
  }
  used_ = 0;
}

std::string DescribeError(int error) {
  switch (error) {
    case ENOENT:
      return "ファイルまたはフォルダが見つかりません。";
    case EACCES:
    case EPERM:
      return "アクセスが拒否されました。";
    case EISDIR:
      return "指定した名前はフォルダです。";
    case ENOTDIR:
      return "パスの途中がフォルダではありません。";
    case EROFS:
      return "読み取り専用の場所です。";
    case ENOSPC:
    case EDQUOT:
      return "ディスクの空き容量が足りません。";
    case EIO:
      return "入出力エラーが発生しました。";
    case ENAMETOOLONG:
      return "ファイル名が長すぎます。";
    case ENOMEM:
      return "メモリが足りません。";
    default:
      return std::string("エラーが発生しました（") + std::strerror(error) + "）。";
  }
}

}  // namespace tesvon::platform
