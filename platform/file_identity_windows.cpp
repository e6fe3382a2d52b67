#include <windows.h>

#include "platform/file_identity.h"
#include "platform/windows_system.h"

namespace tesvon::platform {
namespace {

// The identity of an existing file or folder, or nothing.
std::optional<FileIdentity> Existing(const std::wstring& path, bool followLast) {
  // No right to read or write is asked for: only the file's information.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLast ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const HANDLE file =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool got = ::GetFileInformationByHandle(file, &info) != 0;
  ::CloseHandle(file);
  if (!got) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                      {}};
}

std::optional<FileIdentity> IdentityOf(const std::string& path, bool followLast) {
  const std::wstring wide = WidePath(path);
  if (wide.empty()) return std::nullopt;
  if (auto found = Existing(wide, followLast)) return found;
  const DWORD error = ::GetLastError();
  if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return std::nullopt;
  // Not there (yet): its folder and its name, up to the last "\" or "/", or
  // the ":" of a drive ("C:name").
  const std::size_t cut = wide.find_last_of(L"\\/:");
  std::wstring name = cut == std::wstring::npos ? wide : wide.substr(cut + 1);
  if (name.empty() || name == L"." || name == L"..") return std::nullopt;
  std::wstring folder = cut == std::wstring::npos ? L"." : wide.substr(0, cut + 1);
  if (folder.back() == L':') folder += L'.';
  auto identity = Existing(folder, true);
  if (!identity) return std::nullopt;
  ::CharUpperBuffW(name.data(), static_cast<DWORD>(name.size()));
  identity->name = Utf8Text(name);
  return identity;
}

}  // namespace

std::optional<FileIdentity> FileIdentityOf(const std::string& path) {
  return IdentityOf(path, true);
}

std::optional<FileIdentity> ReplacedFileIdentityOf(const std::string& path) {
  return IdentityOf(path, false);
}

}  // namespace tesvon::platform
