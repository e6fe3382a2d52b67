#pragma once
// `frmMain` on Windows, built from the form's tables (ui/form.h): every
// control and menu entry, its caption, place, tab order, shortcut and
// command come from there, and a click runs the command through ui::Run.
// What is Windows' own stays here: the window's DPI, the system's default
// font, the dialog manager's keyboard (Tab, Enter on the focused button,
// Esc), the Ctrl+O accelerator and the busy cursor.
//
// Each command runs to its end, no other starting meanwhile (ui::CommandTurn),
// and talks to the user only through the Dialogs and FilePicker it was given.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "ui/commands.h"
#include "ui/form.h"

namespace tesvon::win32 {

// What the help sends the user to read: the README the installer puts
// beside the programs, where Windows has no manual pages.
inline constexpr std::string_view HelpDocuments = "README-Windows.txt";

class MainWindow : private ui::Window {
 public:
  // REQUIRES: `program`, `dialogs` and `picker` outlive the window.
  MainWindow(HINSTANCE instance, ui::Program& program, ui::Dialogs& dialogs, ui::FilePicker& picker,
             const ui::Form& form = ui::frmMain);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window at a place of the system's choosing and shows it as
  // `show` asks, with the focus on the first control of the tab order.
  // False when Windows refuses to make it.
  bool Create(int show);

  HWND Handle() const { return hwnd_; }

  // Runs the program's events until the window has been closed; returns the
  // program's exit status.
  int RunMessageLoop();

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void CreateControls();
  HMENU CreateMenuBar();
  void CreateAccelerators();
  // Places the controls, sets the font, and (when `resize`) makes the client
  // area the form's size, all at `dpi`.
  void Layout(UINT dpi, bool resize);
  void OnCommand(int id, int notification, HWND control);
  void MarkDefaultButton(HWND focused);
  void Run(ui::Command command);

  std::string ControlText(std::string_view control) const override;
  std::string Caption() const override;
  std::string_view Documents() const override;
  void Close() override;

  HINSTANCE instance_;
  ui::Program& program_;
  ui::Dialogs& dialogs_;
  ui::FilePicker& picker_;
  const ui::Form& form_;
  HWND hwnd_ = nullptr;
  std::vector<HWND> controls_;  // in the order of the form's table
  HFONT font_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HWND lastFocus_ = nullptr;  // given back when the window is active again
  ui::CommandTurns turns_;    // whether a command runs (perhaps showing a dialog)
  bool busy_ = false;         // ... and it is work the user waits for
};

}  // namespace tesvon::win32
