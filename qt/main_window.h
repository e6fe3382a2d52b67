#pragma once
// `frmMain`, the program's one window, built from the form's tables
// (ui/form.h): every control and menu entry, its caption, place, tab order,
// shortcut and command come from there, and a click runs the command through
// ui::Run. What is Qt's own stays here: twips turned into pixels, the busy
// cursor, Enter pressing the focused button.
//
// Each command runs to its end before the next event is handled and talks to
// the user only through the Dialogs it was given.

#include <QMainWindow>
#include <QSize>
#include <string>
#include <string_view>

#include "ui/commands.h"
#include "ui/form.h"

namespace tesvon::qt {

// Twips as pixels: 15 twips make a pixel at 96 dots per inch, the screens
// the form was designed on.
constexpr int TwipsToPixels(int twips) { return twips / 15; }
constexpr QRect PixelRect(const ui::TwipRect& twips) {
  return QRect(TwipsToPixels(twips.left), TwipsToPixels(twips.top), TwipsToPixels(twips.width),
               TwipsToPixels(twips.height));
}
constexpr QSize PixelSize(const ui::TwipSize& twips) {
  return QSize(TwipsToPixels(twips.width), TwipsToPixels(twips.height));
}

class MainWindow : public QMainWindow, private ui::Window {
  Q_OBJECT

 public:
  // REQUIRES: `program` and `dialogs` outlive the window.
  MainWindow(ui::Program& program, ui::Dialogs& dialogs, const ui::Form& form = ui::frmMain,
             QWidget* parent = nullptr);

 private:
  void setupControls(const ui::Form& form);
  void setupMenus(const ui::Form& form);
  void run(ui::Command command);

  std::string ControlText(std::string_view control) const override;
  std::string Caption() const override;
  void Close() override;

  ui::Program& m_program;
  ui::Dialogs& m_dialogs;
};

}  // namespace tesvon::qt
