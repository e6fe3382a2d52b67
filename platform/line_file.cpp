#include "platform/line_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <bit>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/sjis_blocks.h"
#include "platform/text.h"

namespace tesvon::platform {
namespace {

constexpr std::size_t kWriteBufferSize = std::size_t{1} << 20;
// read() moves at most about 2 GiB per call on Linux.
constexpr std::size_t kMaxReadChunk = std::size_t{1} << 30;
// Buffers from this size on are mapped directly and aligned to huge pages.
constexpr std::size_t kMapThreshold = std::size_t{8} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

// Creates a file of a new name in `folder` (empty: the current folder) and
// returns its descriptor, or -1 with errno set. Unlike mkstemp's private
// 0600, the file gets the rights any new file gets here (0666 less the
// umask), which is what a new output should have.
int CreateUniqueFile(const std::string& folder, std::string& name) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".tesvon-%08x",
                  static_cast<unsigned>(entropy()));
    name = folder + suffix;
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

FileBytes::FileBytes(std::size_t capacity) : capacity_(capacity) {
  const std::size_t total = capacity + kPadding;
  if (total < kMapThreshold) {
    data_ = new char[total];
    return;
  }
  // A large log is read into fresh memory; on huge pages the kernel fills it
  // with a few hundred faults instead of a fault per 4 KiB.
  mappingSize_ = total + kHugePage;
  mapping_ = ::mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping_ == MAP_FAILED) {
    mapping_ = nullptr;
    throw std::bad_alloc();
  }
  const auto start = reinterpret_cast<std::uintptr_t>(mapping_);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  data_ = reinterpret_cast<char*>(aligned);
#if defined(MADV_HUGEPAGE)
  ::madvise(data_, total, MADV_HUGEPAGE);
#endif
}

FileBytes::~FileBytes() {
  if (mapping_ != nullptr)
    ::munmap(mapping_, mappingSize_);
  else
    delete[] data_;
}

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

LineFileWriter::LineFileWriter() = default;

LineFileWriter::~LineFileWriter() { discard(); }

bool LineFileWriter::create(const std::string& path) {
  discard();
  error_ = 0;
  path_ = path;
  const std::size_t slash = path.rfind('/');
  fd_ = CreateUniqueFile(slash == std::string::npos ? std::string() : path.substr(0, slash + 1),
                         tempPath_);
  if (fd_ < 0) {
    error_ = errno;
    tempPath_.clear();
    return false;
  }
  if (!buffer_) buffer_.reset(new char[kWriteBufferSize]);
  used_ = 0;
  capacity_ = kWriteBufferSize;
  return true;
}

void LineFileWriter::writeSlow(std::string_view bytes) {
  if (fd_ < 0 || error_ != 0) return;
  flush();
  if (error_ == 0 && bytes.size() < kWriteBufferSize) {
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
  capacity_ = error_ == 0 ? kWriteBufferSize : 0;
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
  capacity_ = error_ == 0 ? kWriteBufferSize : 0;
}

bool LineFileWriter::close() {
  if (fd_ < 0) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  flush();
  // A file being replaced keeps its permissions.
  struct stat st {};
  if (error_ == 0 && ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      ::fchmod(fd_, st.st_mode & 07777) != 0)
    error_ = errno;
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  capacity_ = 0;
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
  capacity_ = 0;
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
