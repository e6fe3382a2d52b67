#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/file_errors.h"
#include "platform/system_files.h"
#include "platform/windows_system.h"

namespace tesvon::platform::os {
namespace {

// WriteFile and ReadFile move at most 4 GiB per call.
constexpr std::size_t MaxChunk = std::size_t{1} << 30;

void (*gSweep)() = nullptr;

// Windows runs a console control handler on a thread of its own.
BOOL WINAPI SweepAndEnd(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  gSweep();
  // Ended as Windows ends a console program on Ctrl+C, so that a script can
  // tell an interrupted run from a finished one; the system's own handler
  // does not give this status under every host.
  ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// ReadFile with or without a place to read from; a read at the end gives 0
// bytes, never an error.
int Read(File file, char* into, std::size_t room, OVERLAPPED* at, std::size_t& got) {
  DWORD n = 0;
  got = 0;
  const auto size = static_cast<DWORD>(std::min(room, MaxChunk));
  if (!::ReadFile(reinterpret_cast<HANDLE>(file), into, size, &n, at)) {
    const DWORD error = ::GetLastError();
    return error == ERROR_HANDLE_EOF ? 0 : ErrnoFromWindows(error);
  }
  got = n;
  return 0;
}

bool HoldsWildcard(std::wstring_view path) {
  if (path.starts_with(L"\\\\?\\")) path.remove_prefix(4);
  return path.find_first_of(L"*?") != std::wstring_view::npos;
}

std::uint64_t Ticks(const FILETIME& time) {
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

}  // namespace

SystemPath ToSystemPath(std::string_view utf8) { return WidePath(utf8); }

const std::string_view FolderEnds = "\\/:";

int OpenToRead(const std::string& path, File& file, std::uint64_t& size) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return ENOENT;
  // A folder cannot be opened as a file at all; say what it is.
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return EISDIR;
  // Others may go on writing or even delete the log while it is read; the
  // bytes read are those of the moment.
  const HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // A wildcard pattern that matched nothing is passed on as it was typed:
    // it names no file, as a name that is not there.
    if (error == ERROR_INVALID_NAME && HoldsWildcard(wide)) return ENOENT;
    return ErrnoFromWindows(error);
  }
  // Only a file on a disk has an end: a pipe, the console or a device such
  // as a serial port may never stop giving bytes.
  BY_HANDLE_FILE_INFORMATION info{};
  int error = 0;
  if (::GetFileType(handle) != FILE_TYPE_DISK)
    error = NotRegularFile;
  else if (!::GetFileInformationByHandle(handle, &info))
    error = ErrnoFromWindows(::GetLastError());
  else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    error = EISDIR;
  if (error != 0) {
    ::CloseHandle(handle);
    return error;
  }
  file = reinterpret_cast<File>(handle);
  size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return 0;
}

int ReadSome(File file, char* into, std::size_t room, std::size_t& got) {
  return Read(file, into, room, nullptr, got);
}

int ReadSomeAt(File file, char* into, std::size_t room, std::uint64_t offset, std::size_t& got) {
  // On a handle opened for ordinary reading the system serves such reads one
  // at a time, each from its own offset.
  OVERLAPPED at = At(offset);
  return Read(file, into, room, &at, got);
}

int SeekTo(File file, std::uint64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  return ::SetFilePointerEx(reinterpret_cast<HANDLE>(file), to, nullptr, FILE_BEGIN)
             ? 0
             : ErrnoFromWindows(::GetLastError());
}

int OpenFolder(const std::string&, File& handle) {
  handle = -1;
  return 0;
}

void CloseFolder(File) {}

SystemPath NameIn(const std::string& folder, std::string_view name) {
  return WidePath(folder + std::string(name));
}

int CreateNew(File, const SystemPath& path, File& file) {
  // Shared for deletion, so that the handler of Ctrl+C can take the name
  // away while the file is open.
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrnoFromWindows(::GetLastError());
  file = reinterpret_cast<File>(handle);
  return 0;
}

int WriteAt(File file, const char* bytes, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    DWORD done = 0;
    const auto chunk = static_cast<DWORD>(std::min(size, MaxChunk));
    // The place is given with each write: a part and its whole write
    // through one handle, whose own position neither of them uses.
    OVERLAPPED place = At(offset);
    if (!::WriteFile(reinterpret_cast<HANDLE>(file), bytes, chunk, &done, &place))
      return ErrnoFromWindows(::GetLastError());
    bytes += done;
    size -= done;
    offset += done;
  }
  return 0;
}

// WriteFileGather writes only to files opened without the system's cache,
// in whole pages: lasting bytes are copied through the buffer instead.
const bool Gathers = false;

int WriteGatheredAt(File file, const std::string_view* stretches, std::size_t count,
                    std::uint64_t offset) {
  for (std::size_t i = 0; i < count; ++i) {
    if (const int error = WriteAt(file, stretches[i].data(), stretches[i].size(), offset);
        error != 0)
      return error;
    offset += stretches[i].size();
  }
  return 0;
}

int CutTo(File file, std::uint64_t size) {
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  const HANDLE handle = reinterpret_cast<HANDLE>(file);
  if (!::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle))
    return ErrnoFromWindows(::GetLastError());
  return 0;
}

int CloseFile(File file) {
  return ::CloseHandle(reinterpret_cast<HANDLE>(file)) ? 0 : ErrnoFromWindows(::GetLastError());
}

int PutInPlace(File, const SystemPath& from, const SystemPath& to) {
  // A read-only file is not replaced, as Windows' programs do not replace
  // one; a folder in the way is named as such.
  const DWORD attributes = ::GetFileAttributesW(to.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return EISDIR;
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
    return EACCES;
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return ErrnoFromWindows(::GetLastError());
  return 0;
}

void RemoveFile(File, const PathChar* path) { ::DeleteFileW(path); }

// A new file takes the rights its folder gives new files, as any file saved
// there would; Windows has no owner, group and mode to give it.
const bool KeepsRights = false;

int StatusOf(const std::string&, FileStatus&) { return ENOTSUP; }

int StatusOfOpen(File, FileStatus&) { return ENOTSUP; }

int GiveOwner(File, std::uint32_t, std::uint32_t) { return ENOTSUP; }

int SetMode(File, std::uint32_t) { return ENOTSUP; }

int ReadAcl(const std::string&, Acl&) { return ENOTSUP; }

int ReadDefaultAcl(const std::string&, Acl&) { return ENOTSUP; }

Acl OwnAcl(File) { return {}; }

int SetAcl(File, const Acl&) { return ENOTSUP; }

std::uint32_t Umask() { return 0; }

std::optional<FileIdentity> ExistingIdentity(const std::string& path, bool followLast,
                                             bool& absent) {
  absent = false;
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return std::nullopt;
  // No right to read or write is asked for: only the file's information.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLast ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE file =
      ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    absent = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool got = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (!got) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                      {}};
}

std::string NameKey(const std::string& name) {
  std::wstring wide = WideText(name);
  ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return Utf8Text(wide);
}

bool IsFolder(const std::string& path) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return false;
  // A folder on a drive with no disk in it (the A: of old start folders) is
  // simply not there: no "insert a disk" box.
  DWORD previous = 0;
  ::SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  ::SetThreadErrorMode(previous, nullptr);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string HomeFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  DWORD length = ::GetEnvironmentVariableW(L"USERPROFILE", buffer.data(), MAX_PATH);
  if (length >= MAX_PATH) {
    buffer.resize(length);
    length = ::GetEnvironmentVariableW(L"USERPROFILE", buffer.data(), length);
  }
  if (length == 0 || length >= buffer.size()) return {};
  buffer.resize(length);
  return Utf8Text(buffer);
}

namespace {

// GetFullPathNameW of `path`; empty when it fails.
std::wstring SystemFullPath(const std::wstring& path) {
  const DWORD need = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (need == 0) return {};
  std::wstring full(need, L'\0');
  const DWORD got = ::GetFullPathNameW(path.c_str(), need, full.data(), nullptr);
  if (got == 0 || got >= need) return {};
  full.resize(got);
  return full;
}

}  // namespace

std::string FullPath(const std::string& path) {
  // WideText would turn a byte that is no UTF-8 into another name.
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return {};
  // Behind the prefix the system takes the path as it is, trailing dots and
  // all; shown without it when the plain form names the same file.
  if (wide.starts_with(L"\\\\?\\")) {
    std::wstring plain = wide.substr(4);
    if (plain.starts_with(L"UNC\\")) plain = L"\\" + plain.substr(3);
    return SystemFullPath(plain) == plain ? Utf8Text(plain) : Utf8Text(wide);
  }
  const std::wstring full = SystemFullPath(wide);
  return full.empty() ? std::string() : Utf8Text(full);
}

const bool RewritesPaths = true;

std::string ComparedName(const std::string& name) {
  const std::wstring wide = WideText(name);
  if (wide.empty()) return name;
  const int size = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                                   static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr, 0);
  if (size <= 0) return name;
  std::wstring upper(static_cast<std::size_t>(size), L'\0');
  if (::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                      static_cast<int>(wide.size()), upper.data(), size, nullptr, nullptr,
                      0) != size)
    return name;
  return Utf8Text(upper);
}

std::string ErrorText(int error) {
  if (!IsWindowsError(error)) return std::strerror(error);
  const DWORD code = static_cast<DWORD>(WindowsErrorCode(error));
  wchar_t* text = nullptr;
  // Language 0: the user's own, else the system's.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = length > 0 && text != nullptr ? std::wstring(text, length) : L"";
  if (text != nullptr) ::LocalFree(text);
  // The system ends its texts with a line end, at times after a blank.
  while (!words.empty() && (words.back() == L'\r' || words.back() == L'\n' ||
                            words.back() == L' ' || words.back() == L'\t'))
    words.pop_back();
  if (words.empty()) return "Windows error " + std::to_string(code);
  return Utf8Text(words);
}

std::uint64_t ProcessId() { return ::GetCurrentProcessId(); }

bool ProcessRuns(std::uint64_t id) {
  // Numbers a DWORD cannot hold name no process.
  if (id > 0xFFFFFFFFu) return false;
  const HANDLE process =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool runs = !::GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  ::CloseHandle(process);
  return runs;
}

std::vector<FolderFile> FilesStartingWith(const std::string& folder, const std::string& prefix) {
  std::vector<FolderFile> files;
  const std::wstring pattern = WidePath(folder + prefix + "*");
  if (pattern.empty()) return files;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  FILETIME nowTime{};
  ::GetSystemTimeAsFileTime(&nowTime);
  const std::uint64_t now = Ticks(nowTime);
  constexpr std::uint64_t TicksPerSecond = 10'000'000;  // of 100 ns
  do {
    // Links are left alone, as on POSIX.
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
      continue;
    std::string name = Utf8Text(found.cFileName);
    // The system's pattern also matches short 8.3 names.
    if (!name.starts_with(prefix)) continue;
    const std::uint64_t written = Ticks(found.ftLastWriteTime);
    const std::int64_t age =
        now > written ? static_cast<std::int64_t>((now - written) / TicksPerSecond) : 0;
    files.push_back({std::move(name), age});
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return files;
}

bool RunOnEnd(void (*sweep)()) {
  gSweep = sweep;
  return ::SetConsoleCtrlHandler(SweepAndEnd, TRUE) != 0;
}

// The console's endings come on a thread of their own, never in the middle
// of another thread's step: there is nothing to hold back.
void WithEndsHeld(void (*step)(void*), void* context) { step(context); }

void YieldToOthers() { ::Sleep(0); }

}  // namespace tesvon::platform::os
