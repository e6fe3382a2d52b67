#pragma once
// What a load did, apart from the loader itself, so that those who only put
// an outcome into words need not see how a log is read.

#include <cstdint>
#include <string>

namespace tesvon::log {

// What a load did: the log's path as the user knows it (its absolute form)
// and, when it was read, how many documents and lines it holds; when it was
// not, why (an errno value or platform::NotRegularFile). Shows nothing:
// putting an outcome into words is the caller's.
struct LoadOutcome {
  std::string path;
  int error = 0;
  std::int64_t documents = 0;
  std::int64_t lines = 0;

  explicit operator bool() const { return error == 0; }
};

}  // namespace tesvon::log
