#include "app/main_window.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <limits>
#include <string>

#include "app/override_cursor.h"
#include "export/html_page.h"
#include "export/reverse_text.h"
#include "log/log_loader.h"
#include "log/log_store.h"
#include "platform/dialogs.h"
#include "platform/version.h"

namespace tesvon::app {
namespace {

// The layout is designed in twips; 15 of them make a pixel at 96 dpi.
constexpr QRect Twips(int left, int top, int width, int height) {
  return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Every size the icon is drawn in, so that no desktop has to scale one.
QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256})
    icon.addFile(QStringLiteral(":/icons/tesvon_%1.png").arg(size), QSize(size, size));
  return icon;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* caption, QRect geometry) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(geometry);
  // Outside a dialog Qt buttons ignore Enter; here Enter presses the
  // focused button, as Space does.
  button->setAutoDefault(true);
  return button;
}

}  // namespace

MainWindow::MainWindow(log::LogStore& store, platform::Dialogs& dialogs, QWidget* parent)
    : QMainWindow(parent), m_store(store), m_dialogs(dialogs) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QString::fromUtf8(WindowCaption));
  setWindowIcon(ProgramIcon());
  setupControls();
  setupMenus();
  resize(ClientSize.width(), ClientSize.height() + menuBar()->sizeHint().height());
  m_command1->setFocus();
}

void MainWindow::setupControls() {
  // No layout: the controls keep their places whatever the window's size,
  // and a smaller window simply hides what no longer fits.
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("client"));
  setCentralWidget(client);

  // Created in tab order, so Tab walks Command1, Command4, Command5, Text1.
  m_command1 = MakeButton(client, "Command1", "降順テキスト作成", Twips(120, 0, 3255, 375));
  m_command4 = MakeButton(client, "Command4", "降順ＨＴＭＬ作成", Twips(120, 480, 3255, 375));
  m_command5 = MakeButton(client, "Command5", "昇順HTML作成", Twips(120, 960, 3255, 375));

  m_label1 = new QLabel(QString::fromUtf8("１行の文字数を指定"), client);
  m_label1->setObjectName(QStringLiteral("Label1"));
  m_label1->setGeometry(Twips(120, 1440, 1695, 255));
  m_label1->setAlignment(Qt::AlignCenter);
  m_label1->setFocusPolicy(Qt::NoFocus);

  m_text1 = new QLineEdit(QStringLiteral("50"), client);
  m_text1->setObjectName(QStringLiteral("Text1"));
  m_text1->setGeometry(Twips(2040, 1440, 1335, 375));
  m_text1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_text1->setMaxLength(std::numeric_limits<int>::max());

  setTabOrder(m_command1, m_command4);
  setTabOrder(m_command4, m_command5);
  setTabOrder(m_command5, m_text1);

  connect(m_command1, &QPushButton::clicked, this, &MainWindow::exportReverseText);
  connect(m_command4, &QPushButton::clicked, this,
          [this] { exportHtml(exporting::HtmlOrder::Descending); });
  connect(m_command5, &QPushButton::clicked, this,
          [this] { exportHtml(exporting::HtmlOrder::Ascending); });
}

void MainWindow::setupMenus() {
  auto addEntry = [](QMenu* menu, const char* name, const char* caption) {
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QLatin1String(name));
    return action;
  };
  auto addSeparator = [](QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QLatin1String(name));
  };

  QMenu* mnuFile = menuBar()->addMenu(QString::fromUtf8("ﾌｧｲﾙ(&F)"));
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  QAction* mnuFileOpen = addEntry(mnuFile, "mnuFileOpen", "ＢＢＳテキストを開く(&O)");
  mnuFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  // Anywhere in the window, whichever control has the focus.
  mnuFileOpen->setShortcutContext(Qt::WindowShortcut);
  addSeparator(mnuFile, "mnuFileBar1");
  QAction* mnuFileExit = addEntry(mnuFile, "mnuFileExit", "終了(&X)");

  QMenu* mnuHelp = menuBar()->addMenu(QString::fromUtf8("ﾍﾙﾌﾟ(&H)"));
  mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
  QAction* mnuHelpContents = addEntry(mnuHelp, "mnuHelpContents", "説明(&C)");
  addSeparator(mnuHelp, "mnuHelpBar1");
  QAction* mnuHelpAbout = addEntry(mnuHelp, "mnuHelpAbout", "ﾊﾞｰｼﾞｮﾝ情報(&A)Tesvon...");

  connect(mnuFileOpen, &QAction::triggered, this, &MainWindow::openLog);
  connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);
  connect(mnuHelpContents, &QAction::triggered, this, &MainWindow::showHelpContents);
  connect(mnuHelpAbout, &QAction::triggered, this, &MainWindow::showVersion);
}

void MainWindow::openLog() {
  const OverrideCursor busy(Qt::WaitCursor);
  log::LoadLog(m_store, m_dialogs);
}

void MainWindow::exportReverseText() {
  const OverrideCursor busy(Qt::WaitCursor);
  exporting::ExportReverseText(m_store, m_dialogs);
}

void MainWindow::exportHtml(exporting::HtmlOrder order) {
  // Read at the moment of the click: the field is the width's only home.
  const std::string widthText = m_text1->text().toStdString();
  const OverrideCursor busy(Qt::WaitCursor);
  exporting::ExportHtml(m_store, order, widthText, m_dialogs);
}

void MainWindow::showHelpContents() {
  m_dialogs.ShowMessage(HelpText, platform::MessageIcon::Information, windowTitle().toStdString());
}

void MainWindow::showVersion() { m_dialogs.ShowMessage(platform::VersionText); }

}  // namespace tesvon::app
