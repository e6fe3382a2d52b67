// Walks the real Qt window and holds every control and menu entry to the
// form's tables (ui/form.h): the window is the table and nothing besides.
// The design's own values are held to in main_window_tests.cpp; here each
// is held to the table, so a front-end that writes a caption, a place or an
// entry of its own, or drops one, fails.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <vector>

#include "log/log_store.h"
#include "qt/main_window.h"
#include "tests/fake_dialogs.h"
#include "ui/form.h"

using tesvon::qt::MainWindow;
namespace ui = tesvon::ui;

namespace {

// Builds the QString from the view's explicit size, so a view that is not null-terminated is read
// only up to its length.
QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Twips to pixels as the form was designed: 15 twips a pixel at 96 dpi.
QRect Pixels(const ui::TwipRect& r) {
  // Each field is divided on its own and truncated: 120 twips left and 1695 twips wide become x 8
  // and width 113 pixels.
  return QRect(r.left / 15, r.top / 15, r.width / 15, r.height / 15);
}

// The Qt class name a control of this kind must have, compared with the widget's
// metaObject()->className(); a kind outside the switch yields "?", which no widget's class
// matches.
const char* KindName(ui::ControlKind kind) {
  switch (kind) {
    case ui::ControlKind::CommandButton:
      return "QPushButton";
    case ui::ControlKind::Label:
      return "QLabel";
    case ui::ControlKind::TextBox:
      return "QLineEdit";
  }
  return "?";
}

// Center breaks out of the switch to AlignHCenter; the result is compared with the widget's
// alignment masked by AlignHorizontal_Mask, so any vertical flags the window sets do not matter.
int HorizontalAlignment(ui::TextAlign align) {
  switch (align) {
    case ui::TextAlign::Left:
      return Qt::AlignLeft;
    case ui::TextAlign::Right:
      return Qt::AlignRight;
    case ui::TextAlign::Center:
      break;
  }
  return Qt::AlignHCenter;
}

// NoShortcut gives the empty sequence an action without a shortcut reports; a function-key
// shortcut counts from 1, so function 1 gives Key_F1 and 5 gives Key_F5; any other shortcut is its
// key with Ctrl.
QKeySequence Keys(ui::Shortcut shortcut) {
  if (shortcut == ui::NoShortcut) return {};
  if (shortcut.function != 0) return QKeySequence(Qt::Key(Qt::Key_F1 + shortcut.function - 1));
  return QKeySequence(Qt::CTRL | Qt::Key(shortcut.key));
}

}  // namespace

// Every slot runs against a window built in init() and destroyed in cleanup(), so focus and text
// changed by one test never reach the next.
class FormTest : public QObject {
  Q_OBJECT

 private:
  tesvon::testing::FakeDialogs m_dialogs;
  tesvon::ui::Program m_program;
  std::unique_ptr<MainWindow> m_window;

 private slots:
  void init() {
    // The one fake serves as both the window's dialogs and its file picker.
    m_window = std::make_unique<MainWindow>(m_program, m_dialogs, m_dialogs);
    m_window->show();
    // Focus is only settled once the window is active; the tab test reads
    // QApplication::focusWidget() right away.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
  }

  void cleanup() { m_window.reset(); }

  void window_isTheFormsNameCaptionAndClientArea() {
    const ui::Form& form = ui::frmMain;
    QCOMPARE(m_window->objectName(), Q(form.name));
    QCOMPARE(m_window->windowTitle(), Q(form.caption));
    // The client area is held to the table in pixels, truncated at 15 twips a pixel like the
    // controls.
    QCOMPARE(m_window->centralWidget()->size(),
             QSize(form.client.width / 15, form.client.height / 15));
  }

  void everyControl_isItsRowOfTheTable() {
    const QWidget* client = m_window->centralWidget();
    QStringList fromTable;
    for (const ui::Control& control : ui::frmMain.controls) {
      const QString name = Q(control.name);
      fromTable << name;
      // Direct children only: a control with the right name inside some other container still
      // fails.
      const QWidget* widget = client->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
      QVERIFY2(widget, qPrintable(name));
      QCOMPARE(QLatin1String(widget->metaObject()->className()),
               QLatin1String(KindName(control.kind)));
      QCOMPARE(widget->geometry(), Pixels(control.bounds));
      // Compares two booleans: a row with NoTabStop must be NoFocus, and every other row must take
      // focus in some way.
      QCOMPARE(widget->focusPolicy() == Qt::NoFocus, control.tabIndex == ui::NoTabStop);
      if (auto* button = qobject_cast<const QPushButton*>(widget)) {
        QCOMPARE(button->text(), Q(control.caption));
        QCOMPARE(button->shortcut(), QKeySequence());  // no access key
      } else if (auto* label = qobject_cast<const QLabel*>(widget)) {
        QCOMPARE(label->text(), Q(control.caption));
        QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask),
                 HorizontalAlignment(control.align));
      } else if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        QCOMPARE(edit->text(), Q(control.caption));
        QCOMPARE(int(edit->alignment() & Qt::AlignHorizontal_Mask),
                 HorizontalAlignment(control.align));
      }
    }
    // Nothing in the window that the table does not hold.
    QStringList inWindow;
    // Names are compared in child order against table order, so an extra widget, a missing one or
    // a different creation order all fail.
    for (const QWidget* widget : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      inWindow << widget->objectName();
    QCOMPARE(inWindow, fromTable);
  }

  void tab_walksTheTablesTabIndexes_fromTheFirst() {
    std::vector<const ui::Control*> order;
    for (const ui::Control& control : ui::frmMain.controls)
      if (control.tabIndex != ui::NoTabStop) order.push_back(&control);
    // Sorting the rows that have a tab stop by tabIndex gives the cycle Tab must walk; the window
    // must start with focus on the lowest index.
    std::sort(order.begin(), order.end(),
              [](const auto* a, const auto* b) { return a->tabIndex < b->tabIndex; });
    QVERIFY(!order.empty());

    QCOMPARE(QApplication::focusWidget()->objectName(), Q(order.front()->name));
    // Once round and back to the first.
    for (std::size_t i = 1; i <= order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), Q(order[i % order.size()]->name));
    }
  }

  void menus_areTheTablesMenusAndEntries_inOrder() {
    const QList<QAction*> bar = m_window->menuBar()->actions();
    // One menu-bar action for each menu of the table, and none besides.
    QCOMPARE(bar.size(), qsizetype(ui::frmMain.menus.size()));
    for (std::size_t m = 0; m < ui::frmMain.menus.size(); ++m) {
      const ui::Menu& menu = ui::frmMain.menus[m];
      QMenu* qmenu = bar[qsizetype(m)]->menu();
      QVERIFY(qmenu);
      QCOMPARE(qmenu->objectName(), Q(menu.name));
      QCOMPARE(qmenu->title(), Q(menu.caption));

      const QList<QAction*> entries = qmenu->actions();
      QCOMPARE(entries.size(), qsizetype(menu.entries.size()));
      for (std::size_t e = 0; e < menu.entries.size(); ++e) {
        const ui::MenuEntry& entry = menu.entries[e];
        const QAction* action = entries[qsizetype(e)];
        QCOMPARE(action->objectName(), Q(entry.name));
        QCOMPARE(action->isSeparator(), entry.IsSeparator());
        // A separator has no caption to compare, but its shortcut is still checked and must be
        // empty.
        if (!entry.IsSeparator()) QCOMPARE(action->text(), Q(entry.caption));
        QCOMPARE(action->shortcut(), Keys(entry.shortcut));
      }
    }
  }
};

// Creates the QApplication and runs every private slot, with init() and cleanup() around each.
QTEST_MAIN(FormTest)
#include "form_tests.moc"
