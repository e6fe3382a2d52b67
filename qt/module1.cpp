/*
 * Module1 holds the program's state and its main window; Main builds that window over the state,
 * then shows it.
 */
#include "qt/module1.h"

namespace tesvon::qt {

Module1::Module1(ui::Dialogs& dialogs, ui::FilePicker& picker)
    : dialogs_(dialogs), picker_(picker) {}

Module1::~Module1() = default;

void Module1::Main() {
  frmMain_ = std::make_unique<MainWindow>(program_, dialogs_, picker_);
  frmMain_->show();
}

}  // namespace tesvon::qt
