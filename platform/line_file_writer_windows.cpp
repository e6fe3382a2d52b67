#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <random>

#include "platform/file_faults.h"
#include "platform/line_file_writer.h"
#include "platform/windows_system.h"

namespace tesvon::platform {
namespace {

// WriteFile moves at most 4 GiB per call.
constexpr std::size_t kMaxWriteChunk = std::size_t{1} << 30;

// Temporary files are named ".<output name>.tesvon-<pid>-<random>" beside
// their output, so that a leftover says what it was for and who made it.
constexpr std::wstring_view kTempMark = L".tesvon-";
// A leftover of a process that was ended outright (Task Manager, a crash, a
// power cut) is removed by a later export of the same output once it is this
// old and its process is gone; the age spares a process of the same number
// on another machine sharing the folder.
constexpr std::uint64_t kLeftoverAge = 24ull * 60 * 60 * 10'000'000;  // in 100 ns

// ---------------------------------------------------------------------------
// The files in progress, for the console's Ctrl+C, Ctrl+Break and close.
//
// Windows runs a console control handler on a thread of its own, while the
// writers go on. A fixed table, so that the handler reads nothing another
// thread may free: each slot holds a path and its state, and moves Free ->
// Live when a writer has made its file, and back when the writer is done with
// it. The handler takes Live slots (Live -> Taken), so a path is removed
// once, and a writer that finds its slot taken leaves it alone: the process
// is ending. (Filling marks a slot chosen by a thread still making its file.)
//
// Making a file and entering it are one step for the handler: a thread that
// makes a file counts itself in `gEntering`; the handler first raises
// `gEnding`, so that no new file is begun, then waits until `gEntering` is 0.
enum SlotState : int { kFree = 0, kFilling = 1, kLive = 2, kTaken = 3 };
constexpr int kSlots = 256;
constexpr std::size_t kSlotPath = 1024;  // UTF-16 units, with the final 0
std::atomic<int> gSlotState[kSlots];
wchar_t gSlotPath[kSlots][kSlotPath];
std::atomic<int> gEntering{0};
std::atomic<bool> gEnding{false};

BOOL WINAPI RemoveTempFilesAndEnd(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  gEnding.store(true);
  while (gEntering.load() != 0) ::Sleep(0);
  for (int i = 0; i < kSlots; ++i) {
    int live = kLive;
    // The writer opened its file with FILE_SHARE_DELETE: the name goes now,
    // the file itself when the ending process closes it.
    if (gSlotState[i].compare_exchange_strong(live, kTaken)) ::DeleteFileW(gSlotPath[i]);
  }
  // The next handler, the system's own, ends the process.
  return FALSE;
}

// Creates `name` for writing, entered in the table. Returns the handle and
// the slot (-1 when the table was full or the path too long: the file is then
// written without the handler's protection), or INVALID_HANDLE_VALUE with the
// error in `error` (or, for a failure a test asked for, in `injectedError`).
HANDLE CreateEntered(const std::wstring& name, int& slot, DWORD& error, int& injectedError) {
  gEntering.fetch_add(1);
  HANDLE file = INVALID_HANDLE_VALUE;
  error = ERROR_OPERATION_ABORTED;
  slot = -1;
  if (!gEnding.load()) {
    for (int i = 0; i < kSlots && name.size() < kSlotPath; ++i) {
      int free = kFree;
      if (gSlotState[i].load(std::memory_order_relaxed) == kFree &&
          gSlotState[i].compare_exchange_strong(free, kFilling)) {
        std::memcpy(gSlotPath[i], name.c_str(), (name.size() + 1) * sizeof(wchar_t));
        slot = i;
        break;
      }
    }
    // Shared for deletion, so that the handler can take the name away while
    // the file is open.
    if (const int injected = InjectedFileFault("create"); injected != 0) {
      injectedError = injected;
    } else {
      file = ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
      error = ::GetLastError();
    }
    if (slot >= 0) gSlotState[slot].store(file != INVALID_HANDLE_VALUE ? kLive : kFree);
  }
  gEntering.fetch_sub(1);
  if (file == INVALID_HANDLE_VALUE) slot = -1;
  return file;
}

void Leave(int& slot) {
  if (slot < 0) return;
  int live = kLive;
  gSlotState[slot].compare_exchange_strong(live, kFree);
  slot = -1;
}

// The length of the folder part of a path: up to its last "\" or "/", or the
// ":" of a drive ("C:name").
std::size_t FolderLength(std::wstring_view path) {
  const std::size_t cut = path.find_last_of(L"\\/:");
  return cut == std::wstring_view::npos ? 0 : cut + 1;
}

// The start every temporary file of `base` has: ".<base>.tesvon-", the name
// shortened (never inside a surrogate pair) so that a whole temporary name
// stays within the 255 units a file name may have.
std::wstring TempPrefix(std::wstring_view base) {
  constexpr std::size_t kRoom = 255 - 1 - kTempMark.size() - 30;
  if (base.size() > kRoom) {
    std::size_t cut = kRoom;
    if (cut > 0 && base[cut] >= 0xDC00 && base[cut] <= 0xDFFF) --cut;
    base = base.substr(0, cut);
  }
  std::wstring prefix = L".";
  prefix += base;
  prefix += kTempMark;
  return prefix;
}

std::string Utf8Path(const std::wstring& wide) {
  const int units = static_cast<int>(wide.size());
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(std::max(size, 0)), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, utf8.data(), size, nullptr, nullptr);
  return utf8;
}

std::uint64_t Ticks(const FILETIME& time) {
  return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

bool ProcessRuns(DWORD pid) {
  const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return ::GetLastError() != ERROR_INVALID_PARAMETER;
  DWORD code = 0;
  const bool runs = !::GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  ::CloseHandle(process);
  return runs;
}

// Removes the leftovers of earlier runs for an output: temporary files of
// its name whose process no longer runs, last written over a day ago.
void RemoveLeftovers(const std::wstring& folder, const std::wstring& prefix) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((folder + prefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME nowTime{};
  ::GetSystemTimeAsFileTime(&nowTime);
  const std::uint64_t now = Ticks(nowTime);
  const DWORD self = ::GetCurrentProcessId();
  do {
    const std::wstring_view name = found.cFileName;
    if (!name.starts_with(prefix) || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      continue;
    std::wstring_view rest = name.substr(prefix.size());
    DWORD pid = 0;
    std::size_t digits = 0;
    while (digits < rest.size() && digits < 10 && rest[digits] >= L'0' && rest[digits] <= L'9')
      pid = pid * 10 + static_cast<DWORD>(rest[digits++] - L'0');
    if (digits == 0 || digits == rest.size() || rest[digits] != L'-' || pid == 0 || pid == self)
      continue;
    if (now - Ticks(found.ftLastWriteTime) < kLeftoverAge || ProcessRuns(pid)) continue;
    ::DeleteFileW((folder + std::wstring(name)).c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

}  // namespace

bool InstallSignalCleanup() { return ::SetConsoleCtrlHandler(RemoveTempFilesAndEnd, TRUE) != 0; }

LineFileWriter::LineFileWriter() = default;

LineFileWriter::~LineFileWriter() { discard(); }

bool LineFileWriter::create(const std::string& path) {
  discard();
  error_ = 0;
  path_ = path;
  const std::wstring wide = WidePath(path);
  if (wide.empty()) {
    error_ = ENOENT;
    return false;
  }
  const std::size_t folderLength = FolderLength(wide);
  const std::wstring folder = wide.substr(0, folderLength);
  const std::wstring prefix = TempPrefix(std::wstring_view(wide).substr(folderLength));
  RemoveLeftovers(folder, prefix);

  thread_local std::mt19937_64 random{std::random_device{}()};
  DWORD error = 0;
  int injectedError = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t suffix[48];
    std::swprintf(suffix, 48, L"%lu-%016llx", ::GetCurrentProcessId(),
                  static_cast<unsigned long long>(random()));
    const std::wstring temp = folder + prefix + suffix;
    const HANDLE file = CreateEntered(temp, slot_, error, injectedError);
    if (file != INVALID_HANDLE_VALUE) {
      file_ = reinterpret_cast<std::intptr_t>(file);
      tempPath_ = Utf8Path(temp);
      Begin();
      return true;
    }
    if (injectedError != 0 || error != ERROR_FILE_EXISTS) break;
  }
  error_ = injectedError != 0 ? injectedError : ErrnoFromWindows(error);
  return false;
}

int LineFileWriter::WriteAll(std::intptr_t file, const char* bytes, std::size_t size,
                             std::uint64_t offset) {
  if (const int injected = InjectedFileFault("write"); injected != 0) return injected;
  while (size > 0) {
    DWORD done = 0;
    const auto chunk = static_cast<DWORD>(std::min(size, kMaxWriteChunk));
    // The place is given with each write: a part and its whole write
    // through one handle, whose own position neither of them uses.
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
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
const bool LineFileWriter::kGathers = false;

int LineFileWriter::WriteGathered(std::intptr_t file, const Stretch* stretches, std::size_t count,
                                  std::uint64_t offset) {
  for (std::size_t i = 0; i < count; ++i) {
    if (const int error = WriteAll(file, stretches[i].bytes, stretches[i].size, offset); error != 0)
      return error;
    offset += stretches[i].size;
  }
  return 0;
}

int LineFileWriter::CutTo(std::intptr_t file, std::uint64_t size) {
  if (const int injected = InjectedFileFault("cut"); injected != 0) return injected;
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  const HANDLE handle = reinterpret_cast<HANDLE>(file);
  if (!::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle))
    return ErrnoFromWindows(::GetLastError());
  return 0;
}

bool LineFileWriter::close() {
  if (file_ == kNoFile || !ownsFile_) {
    if (error_ == 0) error_ = EBADF;
    return false;
  }
  flush();
  // A part that was not taken over may have left bytes past the end.
  if (error_ == 0) error_ = CutTo(file_, written_);
  const int injected = InjectedFileFault("close");
  if (!::CloseHandle(reinterpret_cast<HANDLE>(file_)) && error_ == 0)
    error_ = ErrnoFromWindows(::GetLastError());
  if (injected != 0 && error_ == 0) error_ = injected;
  file_ = kNoFile;
  capacity_ = 0;
  // The new file takes the rights its folder gives new files, as any file
  // saved there would. A read-only file is not replaced, as Windows'
  // programs do not replace one; a folder in the way is named as such.
  const std::wstring temp = WidePath(tempPath_);
  const std::wstring target = WidePath(path_);
  if (error_ == 0) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      error_ = EISDIR;
    else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
      error_ = EACCES;
    else if (const int refused = InjectedFileFault("rename"); refused != 0)
      error_ = refused;
    else if (!::MoveFileExW(temp.c_str(), target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      error_ = ErrnoFromWindows(::GetLastError());
  }
  if (error_ != 0) ::DeleteFileW(temp.c_str());
  // Left only now: a Ctrl+C before the move must still find the file.
  Leave(slot_);
  tempPath_.clear();
  return error_ == 0;
}

void LineFileWriter::discard() {
  if (DropPart()) return;
  if (file_ != kNoFile) ::CloseHandle(reinterpret_cast<HANDLE>(file_));
  file_ = kNoFile;
  if (!tempPath_.empty()) {
    ::DeleteFileW(WidePath(tempPath_).c_str());
    tempPath_.clear();
  }
  Leave(slot_);
  DropUnwritten();
}

}  // namespace tesvon::platform
