#include <windows.h>

#include <cerrno>
#include <new>

#include "platform/file_errors.h"
#include "platform/line_file_reader.h"
#include "platform/windows_system.h"

namespace tesvon::platform {

bool LineFileReader::open(const std::string& path, ReadListener* listener) {
  close();
  error_ = 0;
  const std::wstring wide = WidePath(path);
  if (wide.empty()) {
    error_ = ENOENT;
    return false;
  }
  // A folder cannot be opened as a file at all; say what it is.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error_ = EISDIR;
    return false;
  }
  // Others may go on writing or even delete the log while it is read; the
  // bytes read are those of the moment.
  const HANDLE file = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error_ = ErrnoFromWindows(::GetLastError());
    return false;
  }
  // Only a file on a disk has an end: a pipe, the console or a device such
  // as a serial port may never stop giving bytes.
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    error_ = NotRegularFile;
  } else if (!::GetFileInformationByHandle(file, &info)) {
    error_ = ErrnoFromWindows(::GetLastError());
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error_ = EISDIR;
  }
  if (error_ == 0) {
    const std::uint64_t size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    // One byte more than the size, so that the read that finds the end needs
    // no larger buffer.
    const std::size_t capacity =
        size > 0 ? static_cast<std::size_t>(size) + 1 : std::size_t{1} << 16;
    try {
      ReadAll(reinterpret_cast<std::intptr_t>(file), capacity, listener);
    } catch (const std::bad_alloc&) {
      error_ = ENOMEM;
    }
  }
  ::CloseHandle(file);
  if (error_ != 0) {
    bytes_.reset();
    return false;
  }
  Start();
  return true;
}

int LineFileReader::ReadSome(std::intptr_t file, char* into, std::size_t room, std::size_t& got) {
  DWORD n = 0;
  if (!::ReadFile(reinterpret_cast<HANDLE>(file), into, static_cast<DWORD>(room), &n, nullptr)) {
    const DWORD error = ::GetLastError();
    got = 0;
    return error == ERROR_HANDLE_EOF ? 0 : ErrnoFromWindows(error);
  }
  got = n;
  return 0;
}

int LineFileReader::ReadSomeAt(std::intptr_t file, char* into, std::size_t room,
                               std::uint64_t offset, std::size_t& got) {
  // On a handle opened for ordinary reading the system serves such reads one
  // at a time, each from its own offset.
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD n = 0;
  if (!::ReadFile(reinterpret_cast<HANDLE>(file), into, static_cast<DWORD>(room), &n, &at)) {
    const DWORD error = ::GetLastError();
    got = 0;
    return error == ERROR_HANDLE_EOF ? 0 : ErrnoFromWindows(error);
  }
  got = n;
  return 0;
}

int LineFileReader::SeekTo(std::intptr_t file, std::uint64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(reinterpret_cast<HANDLE>(file), to, nullptr, FILE_BEGIN)
             ? 0
             : ErrnoFromWindows(::GetLastError());
}

}  // namespace tesvon::platform
