#include "qt/module1.h"

namespace tesvon::qt {

Module1::Module1(ui::Dialogs& dialogs, ui::FilePicker& picker)
    : m_dialogs(dialogs), m_picker(picker) {}

Module1::~Module1() = default;

void Module1::Main() {
  m_frmMain = std::make_unique<MainWindow>(m_program, m_dialogs, m_picker);
  m_frmMain->show();
}

}  // namespace tesvon::qt
