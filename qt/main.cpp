#include <QApplication>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/line_file_writer.h"
#include "platform/standard_files.h"
#include "platform/user_language.h"
#include "qt/graphical_session.h"
#include "qt/module1.h"
#include "qt/qt_dialogs.h"
#include "qt/qt_translations.h"

int main(int argc, char* argv[]) {
  // Before any file is opened, so that no page can take the place of a
  // closed standard output or error and receive what is written there.
  tesvon::platform::OpenMissingStandardFiles();
  const std::string noSession =
      tesvon::qt::NoGraphicalSessionText(tesvon::platform::IsJapaneseUser()) + "\n";
  if (!tesvon::qt::HasGraphicalSession()) {
    std::fputs(noSession.c_str(), stderr);
    return 1;
  }
  // A window closed by a signal (a logout, kill, Ctrl+C in its terminal)
  // leaves no half-written page beside the log.
  tesvon::platform::InstallSignalCleanup();
  // The program takes no arguments: only its own name reaches Qt, so no
  // word on the command line can change what it does.
  int qtArgc = argc > 0 ? 1 : 0;
  std::optional<tesvon::qt::PlatformStartGuard> startGuard(std::in_place, noSession);
  QApplication application(qtArgc, argv);
  startGuard.reset();
  // Lets the desktop match the window to its desktop entry and icon, also
  // on Wayland, where the executable's name is not the entry's name.
  QGuiApplication::setDesktopFileName(QStringLiteral(TESVON_APP_ID));
  tesvon::qt::InstallQtTranslations(application);

  tesvon::qt::QtDialogs dialogs;
  tesvon::qt::Module1 module1(dialogs, dialogs);
  module1.Main();
  dialogs.SetOwner(module1.frmMain());
  return application.exec();
}
