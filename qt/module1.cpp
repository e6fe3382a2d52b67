#include "app/module1.h"

namespace tesvon::app {

Module1::Module1(ui::Dialogs& dialogs) : m_dialogs(dialogs) {}

Module1::~Module1() = default;

void Module1::Main() {
  m_frmMain = std::make_unique<MainWindow>(m_store, m_dialogs);
  m_frmMain->show();
}

}  // namespace tesvon::app
