#pragma once
// `frmMain`: the program's one window. Three command buttons start the
// exports, the number field `Text1` holds the characters per line of the
// HTML page, and the menu bar opens a log, ends the program and answers the
// help and version commands.
//
// Each command runs to its end before the next event is handled and talks to
// the user only through the Dialogs it was given.

#include <QMainWindow>
#include <QSize>

#include "export/html_order.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tesvon::log {
struct LogStore;
}
namespace tesvon::platform {
class Dialogs;
}

namespace tesvon::app {

inline constexpr char WindowCaption[] = "トルメア";
inline constexpr char HelpText[] =
    "ﾍﾙﾌﾟの目次を表示できません。 "
    "このﾌﾟﾛｼﾞｪｸﾄに関連付けられたﾍﾙﾌﾟが存在しません。";

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The area below the menu bar at start, in pixels.
  static constexpr QSize ClientSize{231, 118};

  // REQUIRES: `store` and `dialogs` outlive the window.
  MainWindow(log::LogStore& store, platform::Dialogs& dialogs, QWidget* parent = nullptr);

 private:
  void setupControls();
  void setupMenus();

  void openLog();
  void exportReverseText();
  void exportHtml(exporting::HtmlOrder order);
  void showHelpContents();
  void showVersion();

  log::LogStore& m_store;
  platform::Dialogs& m_dialogs;
  QPushButton* m_command1 = nullptr;
  QPushButton* m_command4 = nullptr;
  QPushButton* m_command5 = nullptr;
  QLabel* m_label1 = nullptr;
  QLineEdit* m_text1 = nullptr;
};

}  // namespace tesvon::app
