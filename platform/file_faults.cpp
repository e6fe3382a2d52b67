/*
 * Counters shared by all threads: each InjectedFileFault call while the flag is on numbers itself
 * from 1, and only the number equal to gFailAt fails, so failAt 0 never fails.
 */
#include "platform/file_faults.h"

namespace tesvon::platform {
namespace {

std::atomic<std::uint64_t> gCounted{0};
std::atomic<std::uint64_t> gFailAt{0};
std::atomic<int> gError{0};
std::atomic<const char*> gFailed{""};

}  // namespace

namespace detail {

std::atomic<bool> gFileFaultsOn{false};

int NextFileFault(const char* operation) {
  const std::uint64_t number = gCounted.fetch_add(1) + 1;
  if (number != gFailAt.load()) return 0;
  gFailed.store(operation);
  return gError.load();
}

}  // namespace detail

void FailFileOperation(std::uint64_t failAt, int error) {
  // The flag goes off while the counters are reset, so no call counts against half-set values.
  detail::gFileFaultsOn.store(false);
  gCounted.store(0);
  gFailAt.store(failAt);
  gError.store(error);
  gFailed.store("");
  detail::gFileFaultsOn.store(true);
}

void StopFailingFileOperations() { detail::gFileFaultsOn.store(false); }

std::uint64_t FileOperationsCounted() { return gCounted.load(); }

const char* FailedFileOperation() { return gFailed.load(); }

}  // namespace tesvon::platform
