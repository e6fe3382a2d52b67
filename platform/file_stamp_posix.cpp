#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <limits>

#include "platform/file_stamp.h"

namespace tesvon::platform {
namespace {

// Nanoseconds since 1970 of a time the system keeps in seconds and
// nanoseconds. A time past the year 2262, which only a file given it on
// purpose has, stops at the largest that fits instead of wrapping around.
std::int64_t Nanoseconds(const timespec& time) {
  constexpr std::int64_t PerSecond = 1'000'000'000;
  constexpr std::int64_t Largest = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t Smallest = std::numeric_limits<std::int64_t>::min();
  const std::int64_t seconds = time.tv_sec;
  if (seconds > (Largest - PerSecond) / PerSecond) return Largest;
  if (seconds < (Smallest + PerSecond) / PerSecond) return Smallest;
  return seconds * PerSecond + time.tv_nsec;
}

}  // namespace

std::optional<FileStamp> StampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim),
                   Nanoseconds(st.st_ctim)};
}

}  // namespace tesvon::platform
