#pragma once
// The dialog seam on Windows: the system's message box and open dialog,
// both modal to the main window once it exists.

#include <windows.h>

#include <span>
#include <string>
#include <string_view>

#include "ui/dialogs.h"
#include "ui/file_picker.h"

namespace tesvon::win32 {

class Win32Dialogs : public ui::Dialogs, public ui::FilePicker {
 public:
  // The window that owns every box and dialog from now on; it takes no
  // input while one is shown.
  void SetOwner(HWND owner) { owner_ = owner; }

  std::string ChooseOpenFile(std::span<const ui::FileFilter> filters,
                             std::string_view initialFolder) override;

 protected:
  void DoShowMessage(std::string_view text, ui::MessageIcon icon, std::string_view title) override;

 private:
  HWND owner_ = nullptr;
};

// The message box's flags for an icon of the seam.
UINT MessageBoxIcon(ui::MessageIcon icon);

}  // namespace tesvon::win32
