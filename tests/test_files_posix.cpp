/*
 * Makes a FIFO in the test's folder and pairs it with /dev/zero.
 */
#include <sys/stat.h>

#include <stdexcept>

#include "tests/test_files.h"

namespace tesvon::testing {

std::vector<std::string> NotRegularFiles(const TempDir& dir) {
  const std::string fifo = dir.File("fifo.txt");
  // A failed mkfifo throws rather than hand back a path that names nothing.
  if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  return {fifo, "/dev/zero"};
}

}  // namespace tesvon::testing
