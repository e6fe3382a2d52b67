#pragma once
// A lock that two processes cannot hold at once, on a file of its own, so
// that two runs on one archive do not both rewrite it. The system releases
// it when its holder ends, however it ends (kill -9 included), so a run
// never finds a lock left behind by a dead one. The file itself stays: a
// lock file removed while another process waits on it would let a third
// take a new one beside the second.

#include <string>

#include "platform/file_operations.h"

namespace tesvon::platform {

class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock on the file `path`, made when it is not there, without
  // waiting: 0 when it is now held, LockBusy (file_errors.h) when another
  // holder has it,
  // else the errno value of why the file could not be made or locked.
  int TryLock(const std::string& path);
  bool Held() const;

 private:
  SystemFile file_ = -1;
};

}  // namespace tesvon::platform
