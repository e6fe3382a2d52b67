#include <windows.h>

#include "platform/file_errors.h"
#include "platform/file_lock.h"
#include "platform/windows_system.h"

namespace tesvon::platform {
namespace {

// The lock is on the file's first byte, which need not exist: Windows locks
// a range past the end as well.
constexpr DWORD LockedBytes = 1;

void Release(SystemFile file) {
  const HANDLE handle = reinterpret_cast<HANDLE>(file);
  OVERLAPPED at{};
  ::UnlockFileEx(handle, 0, LockedBytes, 0, &at);
  ::CloseHandle(handle);
}

}  // namespace

FileLock::~FileLock() {
  if (file_ != -1) Release(file_);
}

int FileLock::TryLock(const std::string& path) {
  // A lock held before is let go first, so that one object never holds two.
  if (file_ != -1) {
    Release(file_);
    file_ = -1;
  }
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return ENOENT;
  // Shared for everything: what keeps two holders apart is the byte's lock,
  // not the opening, so another run can open the file and be told it is
  // busy, and a backup or a virus scanner reading it does not fail the run.
  const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrnoFromWindows(::GetLastError());
  // The lock belongs to this handle: a second handle, even in this process,
  // is refused it; the system lets it go when the handle is closed, also by
  // the end of the process.
  OVERLAPPED at{};
  if (!::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, LockedBytes, 0,
                    &at)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(handle);
    // ErrnoFromWindows words a lock violation as a refused access; here it
    // only means that someone else holds the lock.
    return error == ERROR_LOCK_VIOLATION ? LockBusy : ErrnoFromWindows(error);
  }
  file_ = reinterpret_cast<SystemFile>(handle);
  return 0;
}

bool FileLock::Held() const { return file_ != -1; }

}  // namespace tesvon::platform
