#pragma once
// A seam for tests in the file operations of LineFileWriter:
// making, writing, cutting, giving owner, rights and ACL, closing and
// renaming a file. Any one of these calls can be made to fail with a chosen
// error, as a full disk, a lost network share or a folder made read-only
// would make it fail, so that a test can show what every failure leaves
// behind. While no test uses it, it costs one load of a flag per call.

#include <atomic>
#include <cstdint>

namespace tesvon::platform {

// From now on, counts the file operations of every thread, and makes the
// `failAt`-th one (1 for the next) fail with `error`, an errno value; with
// `failAt` 0 they are only counted. The count starts again at each call.
void FailFileOperation(std::uint64_t failAt, int error);
// Stops counting and failing.
void StopFailingFileOperations();
// The operations counted since FailFileOperation(), the failed one included.
std::uint64_t FileOperationsCounted();
// The name of the operation that was made to fail ("create", "write",
// "cut", "chown", "acl", "chmod", "close", "rename"), or "" when none was.
const char* FailedFileOperation();

namespace detail {
extern std::atomic<bool> gFileFaultsOn;
int NextFileFault(const char* operation);
}  // namespace detail

// For the writer and the system's calls it makes, just before each file operation named above:
// 0, or the errno value the operation is to fail with instead.
inline int InjectedFileFault(const char* operation) {
  return detail::gFileFaultsOn.load(std::memory_order_relaxed) ? detail::NextFileFault(operation)
                                                               : 0;
}

}  // namespace tesvon::platform
