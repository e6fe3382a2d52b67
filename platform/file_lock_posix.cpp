#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_errors.h"
#include "platform/file_lock.h"

namespace tesvon::platform {

// Closing the descriptor lets the lock go: flock's lock belongs to the open
// file, which no other process shares (O_CLOEXEC: a program this one starts
// does not inherit it and so cannot keep it held after this one ends).
FileLock::~FileLock() {
  if (file_ != -1) ::close(static_cast<int>(file_));
}

int FileLock::TryLock(const std::string& path) {
  // A lock held before is let go first, so that one object never holds two.
  if (file_ != -1) {
    ::close(static_cast<int>(file_));
    file_ = -1;
  }
  // Made readable and writable by all the umask allows, so that every user
  // who may rewrite the archive may lock it.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  // flock rather than fcntl's locks, which belong to the process: those
  // would let a second lock of this process on the same file succeed, and
  // closing any descriptor of the file would release them.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK || error == EAGAIN ? LockBusy : error;
  }
  file_ = fd;
  return 0;
}

bool FileLock::Held() const { return file_ != -1; }

}  // namespace tesvon::platform
