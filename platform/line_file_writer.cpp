#include "platform/line_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace tesvon::platform {
namespace {

constexpr std::size_t kWriteBufferSize = std::size_t{1} << 20;
// write() moves at most about 2 GiB per call on Linux.
constexpr std::size_t kMaxWriteChunk = std::size_t{1} << 30;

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
    const ssize_t n = ::write(fd_, p, std::min(left, kMaxWriteChunk));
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

}  // namespace tesvon::platform
