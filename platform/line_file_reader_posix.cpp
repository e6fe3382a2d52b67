#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/file_errors.h"
#include "platform/line_file_reader.h"

namespace tesvon::platform {

bool LineFileReader::open(const std::string& path, ReadListener* listener) {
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
  const std::size_t capacity =
      st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : std::size_t{1} << 16;
  try {
    ReadAll(fd, capacity, listener);
  } catch (const std::bad_alloc&) {
    error_ = ENOMEM;
  }
  ::close(fd);
  if (error_ != 0) {
    bytes_.reset();
    return false;
  }
  Start();
  return true;
}

int LineFileReader::ReadSome(std::intptr_t file, char* into, std::size_t room, std::size_t& got) {
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(file), into, room);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int LineFileReader::ReadSomeAt(std::intptr_t file, char* into, std::size_t room,
                               std::uint64_t offset, std::size_t& got) {
  for (;;) {
    const ssize_t n = ::pread(static_cast<int>(file), into, room, static_cast<off_t>(offset));
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int LineFileReader::SeekTo(std::intptr_t file, std::uint64_t offset) {
  return ::lseek(static_cast<int>(file), static_cast<off_t>(offset), SEEK_SET) < 0 ? errno : 0;
}

}  // namespace tesvon::platform
