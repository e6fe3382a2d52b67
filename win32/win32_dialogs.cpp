#include "win32/win32_dialogs.h"

#include <commdlg.h>

#include <vector>

#include "platform/windows_system.h"
#include "win32/form_layout.h"

namespace tesvon::win32 {
namespace {

bool IsFolder(const std::wstring& path) {
  // A folder on a drive with no disk in it (the A: of the classic start
  // folder) is simply not there: no "insert a disk" box.
  DWORD previous = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  SetThreadErrorMode(previous, nullptr);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring HomeFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  DWORD length = GetEnvironmentVariableW(L"USERPROFILE", buffer.data(), MAX_PATH);
  if (length >= MAX_PATH) {
    buffer.resize(length);
    length = GetEnvironmentVariableW(L"USERPROFILE", buffer.data(), length);
  }
  if (length == 0 || length >= buffer.size()) return {};
  return std::wstring(buffer.data(), length);
}

std::wstring FolderOf(const std::wstring& file) {
  const std::size_t slash = file.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1);
}

}  // namespace

UINT MessageBoxIcon(ui::MessageIcon icon) {
  switch (icon) {
    case ui::MessageIcon::Information:
      return MB_ICONINFORMATION;
    case ui::MessageIcon::Critical:
      return MB_ICONERROR;
    case ui::MessageIcon::None:
      break;
  }
  return 0;
}

std::string Win32Dialogs::ChooseOpenFile(std::string_view filter, std::string_view initialFolder) {
  const std::wstring filterText = DialogFilter(filter);
  const std::wstring start =
      StartFolder(platform::WideText(initialFolder), m_lastFolder, HomeFolder(), IsFolder);
  // Room for the longest path Windows knows.
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = m_owner;
  dialog.lpstrFilter = filterText.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
  // Only an existing file can be opened; the process's current folder stays
  // where it was, so relative paths keep their meaning.
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                 OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
  if (!GetOpenFileNameW(&dialog)) return {};
  const std::wstring chosen(file.data());
  m_lastFolder = FolderOf(chosen);
  return platform::Utf8Text(chosen);
}

void Win32Dialogs::DoShowMessage(std::string_view text, ui::MessageIcon icon,
                                 std::string_view title) {
  MessageBoxW(m_owner, platform::WideText(text).c_str(), platform::WideText(title).c_str(),
              MB_OK | MessageBoxIcon(icon) | (m_owner ? MB_APPLMODAL : MB_TASKMODAL));
}

}  // namespace tesvon::win32
