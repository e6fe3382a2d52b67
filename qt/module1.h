#pragma once
// The program's main module: the program's state (the one store of the
// loaded log, what the open dialog remembers) and the one main window, both
// kept from start-up until the program ends.

#include <memory>

#include "log/log_store.h"
#include "qt/main_window.h"
#include "ui/commands.h"

namespace tesvon::qt {

class Module1 {
 public:
  // REQUIRES: `dialogs` and `picker` outlive this module.
  Module1(ui::Dialogs& dialogs, ui::FilePicker& picker);
  ~Module1();
  Module1(const Module1&) = delete;
  Module1& operator=(const Module1&) = delete;

  // Start-up: creates `frmMain`, keeps it and shows it, then returns; the
  // event loop runs the program from there until the window is closed.
  void Main();

  // The window made by Main(); null before.
  MainWindow* frmMain() const { return frmMain_.get(); }
  log::LogStore& Store() { return program_.store; }

 private:
  ui::Dialogs& dialogs_;
  ui::FilePicker& picker_;
  ui::Program program_;
  std::unique_ptr<MainWindow> frmMain_;
};

}  // namespace tesvon::qt
