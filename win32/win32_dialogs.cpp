/*
 * Puts the UI's dialog seam on Windows' own dialogs: messages go through MessageBoxW and file
 * choice through GetOpenFileNameW, each with UTF-8 texts made wide for the call and the chosen
 * path made UTF-8 again. Both are owned by the window given to SetOwner.
 */
#include "win32/win32_dialogs.h"

#include <commdlg.h>

#include <vector>

#include "platform/windows_system.h"
#include "win32/form_layout.h"

namespace tesvon::win32 {

// An icon without a match, None among them, adds no icon flag.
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

std::string Win32Dialogs::ChooseOpenFile(std::span<const ui::FileFilter> filters,
                                         std::string_view initialFolder) {
  const std::wstring filterText = DialogFilter(filters);
  const std::wstring start = platform::WideText(initialFolder);
  // Room for the longest path Windows knows.
  std::vector<wchar_t> file(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner_;
  // With no filters the dialog shows no filter list; otherwise index 1 picks the first filter.
  dialog.lpstrFilter = filters.empty() ? nullptr : filterText.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
  // Only an existing file can be opened; the process's current folder stays
  // where it was, so relative paths keep their meaning.
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                 OFN_NOCHANGEDIR | OFN_DONTADDTORECENT;
  // A cancel and a failure both give an empty string.
  if (!GetOpenFileNameW(&dialog)) return {};
  return platform::Utf8Text(file.data());
}

void Win32Dialogs::DoShowMessage(std::string_view text, ui::MessageIcon icon,
                                 std::string_view title) {
  // Without an owner the box is task-modal instead.
  MessageBoxW(owner_, platform::WideText(text).c_str(), platform::WideText(title).c_str(),
              MB_OK | MessageBoxIcon(icon) | (owner_ ? MB_APPLMODAL : MB_TASKMODAL));
}

}  // namespace tesvon::win32
