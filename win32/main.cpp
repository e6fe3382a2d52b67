// The window program on Windows: the program's state (the one store of the
// loaded log, what the open dialog remembers), the system's dialogs and the
// main window, kept from start-up until the window is closed.

#include <windows.h>

#include <commctrl.h>

#include "ui/commands.h"
#include "win32/main_window.h"
#include "win32/win32_dialogs.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  // The program takes no arguments: no word on the command line can change
  // what it does.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  tesvon::ui::Program program;
  tesvon::win32::Win32Dialogs dialogs;
  tesvon::win32::MainWindow frmMain(instance, program, dialogs, dialogs);
  if (!frmMain.Create(show)) return 1;
  dialogs.SetOwner(frmMain.Handle());
  return frmMain.RunMessageLoop();
}
