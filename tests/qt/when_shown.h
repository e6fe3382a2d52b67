#pragma once
// Answering the real modal Qt dialogs in tests on the offscreen platform:
// exec() blocks, so the answer comes from a timer that finds the dialog.

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace tesvon::testing {

// Runs `answer` on the first modal dialog of type T once it is up. A dialog
// that never comes up fails the test; the watchdog closes whatever is open
// so that a wrong dialog cannot hold the test.
template <typename T>
void WhenShown(std::function<void(T*)> answer) {
  auto poll = std::make_shared<std::function<void(int)>>();
  // The function holds itself only weakly, or it would never be freed; the
  // pending timer's copy keeps it alive between tries.
  std::weak_ptr<std::function<void(int)>> self = poll;
  *poll = [answer, self](int triesLeft) {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      if (dialog->isVisible()) {
        answer(dialog);
        // A failed check returns early: close the dialog all the same.
        if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
        return;
      }
    }
    if (triesLeft == 0) {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
      QFAIL("the expected dialog did not come up");
    }
    QTimer::singleShot(20, [poll = self.lock(), triesLeft] { (*poll)(triesLeft - 1); });
  };
  QTimer::singleShot(0, [poll] { (*poll)(250); });
}

}  // namespace tesvon::testing
