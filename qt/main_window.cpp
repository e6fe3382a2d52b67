/*
 * Builds the Qt main window from a ui::Form. MakeControl turns each control entry into a button,
 * label or line edit at a fixed pixel place, and SetupControls chains their tab order and wires
 * each button's click to its command. SetupMenus adds one action per menu entry, with its
 * shortcut. Clicks and menu actions both go through Run, which lets one command through at a time
 * and hands it to ui::Run with this window as the ui::Window. The ui::Window overrides read a
 * control's text by object name, give the title and help text, and close the window.
 */
#include "qt/main_window.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <limits>
#include <vector>

#include "log/log_store.h"
#include "qt/override_cursor.h"

namespace tesvon::qt {
namespace {

// The size is passed, so the view need not end in a null and only its own bytes are read.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Object names are read as Latin-1; ControlText looks widgets up through this same conversion, so
// a name set and a name sought always match.
QString Name(std::string_view name) {
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Every size the icon is drawn in, so that no desktop has to scale one.
QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/tesvon_%1.png").arg(size), QSize(size, size));
  return icon;
}

// Center, and any value outside the three, ends up centred both ways.
Qt::Alignment Alignment(ui::TextAlign align) {
  switch (align) {
    case ui::TextAlign::Left:
      return Qt::AlignLeft | Qt::AlignVCenter;
    case ui::TextAlign::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    case ui::TextAlign::Center:
      break;
  }
  return Qt::AlignCenter;
}

// The widget is a child of `parent`, which deletes it; its object name is what ControlText finds
// it by.
QWidget* MakeControl(const ui::Control& control, QWidget* parent) {
  const QString caption = FromUtf8(control.caption);
  QWidget* widget = nullptr;
  switch (control.kind) {
    case ui::ControlKind::CommandButton: {
      auto* button = new QPushButton(caption, parent);
      // Outside a dialog Qt buttons ignore Enter; here Enter presses the
      // focused button, as Space does.
      button->setAutoDefault(true);
      widget = button;
      break;
    }
    case ui::ControlKind::Label: {
      auto* label = new QLabel(caption, parent);
      label->setAlignment(Alignment(control.align));
      widget = label;
      break;
    }
    case ui::ControlKind::TextBox: {
      auto* edit = new QLineEdit(caption, parent);
      edit->setAlignment(Alignment(control.align));
      // QLineEdit's default limit of 32767 characters would cut longer text.
      edit->setMaxLength(std::numeric_limits<int>::max());
      widget = edit;
      break;
    }
  }
  widget->setObjectName(Name(control.name));
  widget->setGeometry(PixelRect(control.bounds));
  if (control.tabIndex == ui::NoTabStop) widget->setFocusPolicy(Qt::NoFocus);
  return widget;
}

}  // namespace

MainWindow::MainWindow(ui::Program& program, ui::Dialogs& dialogs, ui::FilePicker& picker,
                       const ui::Form& form, QWidget* parent)
    : QMainWindow(parent), program_(program), dialogs_(dialogs), picker_(picker) {
  setObjectName(Name(form.name));
  setWindowTitle(FromUtf8(form.caption));
  setWindowIcon(ProgramIcon());
  SetupControls(form);
  SetupMenus(form);
  const QSize client = PixelSize(form.client);
  // The menu bar takes height from the window, so it is added to keep the full form size below it.
  resize(client.width(), client.height() + menuBar()->sizeHint().height());
}

void MainWindow::SetupControls(const ui::Form& form) {
  // No layout: the controls keep their places whatever the window's size,
  // and a smaller window simply hides what no longer fits.
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);

  // Follows form.controls' order, so TabOrder's entries serve as positions in this vector.
  std::vector<QWidget*> widgets;
  for (const ui::Control& control : form.controls) {
    QWidget* widget = MakeControl(control, client);
    widgets.push_back(widget);
    if (auto* button = qobject_cast<QPushButton*>(widget))
      connect(button, &QPushButton::clicked, this,
              [this, command = control.click] { Run(command); });
  }
  const std::vector<std::size_t> tabOrder = ui::TabOrder(form);
  // Links neighbouring pairs: an order of 2, 0, 1 sets 2 before 0, then 0 before 1.
  for (std::size_t i = 1; i < tabOrder.size(); ++i)
    setTabOrder(widgets[tabOrder[i - 1]], widgets[tabOrder[i]]);
  if (!tabOrder.empty()) widgets[tabOrder.front()]->setFocus();
}

void MainWindow::SetupMenus(const ui::Form& form) {
  for (const ui::Menu& menu : form.menus) {
    QMenu* qmenu = menuBar()->addMenu(FromUtf8(menu.caption));
    qmenu->setObjectName(Name(menu.name));
    for (const ui::MenuEntry& entry : menu.entries) {
      if (entry.IsSeparator()) {
        qmenu->addSeparator()->setObjectName(Name(entry.name));
        continue;
      }
      QAction* action = qmenu->addAction(FromUtf8(entry.caption));
      action->setObjectName(Name(entry.name));
      if (entry.shortcut != ui::NoShortcut) {
        // Qt's F keys are consecutive, so function 3 gives Key_F1 + 2, which is F3; any other
        // shortcut is Ctrl with its key.
        action->setShortcut(entry.shortcut.function != 0
                                ? QKeySequence(Qt::Key(Qt::Key_F1 + entry.shortcut.function - 1))
                                : QKeySequence(Qt::CTRL | Qt::Key(entry.shortcut.key)));
        // Anywhere in the window, whichever control has the focus.
        action->setShortcutContext(Qt::WindowShortcut);
      }
      connect(action, &QAction::triggered, this, [this, command = entry.command] { Run(command); });
    }
  }
}

void MainWindow::Run(ui::Command command) {
  // A modal box of a running command runs an event loop of its own, which
  // can deliver another click or shortcut: that command is dropped.
  const ui::CommandTurn turn(turns_);
  if (!turn.Granted()) return;
  if (ui::IsWork(command)) {
    // The wait cursor lasts until ui::Run returns; a dialog opened meanwhile puts its own arrow
    // cursor over it.
    const OverrideCursor busy(Qt::WaitCursor);
    ui::Run(command, program_, dialogs_, picker_, *this);
  } else {
    ui::Run(command, program_, dialogs_, picker_, *this);
  }
}

std::string MainWindow::ControlText(std::string_view control) const {
  // No widget of that name, or one of another type, gives an empty string; the text comes back as
  // UTF-8.
  const QWidget* widget = findChild<QWidget*>(Name(control));
  if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text().toStdString();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text().toStdString();
  if (const auto* button = qobject_cast<const QPushButton*>(widget))
    return button->text().toStdString();
  return {};
}

std::string MainWindow::Caption() const { return windowTitle().toStdString(); }

std::string_view MainWindow::Documents() const { return HelpDocuments; }

void MainWindow::Close() { close(); }

}  // namespace tesvon::qt
