#pragma once
// `frmMain`, the program's one window, built from the form's tables
// (ui/form.h): every control and menu entry, its caption, place, tab order,
// shortcut and command come from there, and a click runs the command through
// ui::Run. What is Qt's own stays here: the busy cursor, Enter pressing the
// focused button.
//
// Each command runs to its end, no other starting meanwhile (ui::CommandTurn),
// and talks to the user only through the Dialogs and FilePicker it was given.

#include <QMainWindow>
#include <QSize>
#include <string>
#include <string_view>

#include "ui/commands.h"
#include "ui/form.h"

namespace tesvon::qt {

// Twips as Qt's logical pixels, which Qt itself scales for the screen: the
// form laid out at the DPI it was designed at.
constexpr QRect PixelRect(const ui::TwipRect& twips) {
  return QRect(ui::TwipsToPixels(twips.left, ui::DesignDpi),
               ui::TwipsToPixels(twips.top, ui::DesignDpi),
               ui::TwipsToPixels(twips.width, ui::DesignDpi),
               ui::TwipsToPixels(twips.height, ui::DesignDpi));
}
constexpr QSize PixelSize(const ui::TwipSize& twips) {
  return QSize(ui::TwipsToPixels(twips.width, ui::DesignDpi),
               ui::TwipsToPixels(twips.height, ui::DesignDpi));
}

// What the help sends the user to read: the manual pages the package
// installs.
inline constexpr std::string_view HelpDocuments = "man tesvon";

class MainWindow : public QMainWindow, private ui::Window {
  Q_OBJECT

 public:
  // REQUIRES: `program`, `dialogs` and `picker` outlive the window.
  MainWindow(ui::Program& program, ui::Dialogs& dialogs, ui::FilePicker& picker,
             const ui::Form& form = ui::frmMain, QWidget* parent = nullptr);

 private:
  void SetupControls(const ui::Form& form);
  void SetupMenus(const ui::Form& form);
  void Run(ui::Command command);

  std::string ControlText(std::string_view control) const override;
  std::string Caption() const override;
  std::string_view Documents() const override;
  void Close() override;

  ui::Program& program_;
  ui::Dialogs& dialogs_;
  ui::FilePicker& picker_;
  ui::CommandTurns turns_;
};

}  // namespace tesvon::qt
