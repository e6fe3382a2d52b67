#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/standard_files.h"

namespace tesvon::platform {

MissingStandardFiles OpenMissingStandardFiles() {
  MissingStandardFiles missing;
  bool* const flags[] = {&missing.input, &missing.output, &missing.error};
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    *flags[fd] = true;
    // The lowest free number, which is `fd` itself: the ones below are open.
    const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null == fd) continue;
    if (null < 0 || ::dup2(null, fd) != fd) ::_exit(1);
    ::close(null);
  }
  return missing;
}

}  // namespace tesvon::platform
