#pragma once
// Puts a cursor over the whole application for one scope. Override cursors
// stack, so an inner scope (a dialog inside a busy command) shows its own
// cursor and gives the outer one back when it ends.

#include <QApplication>
#include <QCursor>

namespace tesvon::qt {

class OverrideCursor {
 public:
  explicit OverrideCursor(Qt::CursorShape shape) {
    QApplication::setOverrideCursor(QCursor(shape));
  }
  ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
  OverrideCursor(const OverrideCursor&) = delete;
  OverrideCursor& operator=(const OverrideCursor&) = delete;
};

}  // namespace tesvon::qt
