// Drives the real main window on the offscreen platform. Every dialog goes
// through FakeDialogs, so no test can stop on a modal box.

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "log/log_store.h"
#include "platform/folders.h"
#include "qt/main_window.h"
#include "qt/module1.h"
#include "tests/fake_dialogs.h"
#include "tests/memory_limit.h"
#include "tests/test_files.h"

using tesvon::log::LogStore;
using tesvon::qt::MainWindow;
using tesvon::qt::Module1;
using tesvon::testing::FakeDialogs;
using tesvon::testing::ReadFile;
using tesvon::testing::Sjis;
using tesvon::testing::TempDir;
using tesvon::ui::MessageIcon;

namespace {

// Q takes a std::string already in UTF-8; U takes a UTF-8 C string, as the Japanese literals in
// this file are.
QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Lines of a log with a preamble and two documents; the body of document 1
// has 25 characters, so a width of 10 cuts it into three pieces.
const char* const kLogLines[] = {
    "ログの前置き",
    "001   ABC12345  03/14  1200 最初の文書",
    "検索キー： 登山",
    "あいうえおかきくけこさしすせそたちつてとなにぬねの",
    "002   XYZ00001  03/15   800 二番目の文書",
    "検索キー： 海",
    "いろはにほへと",
};

// The Shift_JIS bytes of lines[first..last], each with CR LF.
std::string LogBytes(int first, int last) {
  // Lines first to last inclusive: LogBytes(0, 6) is the whole file with its preamble, and
  // LogBytes(1, 3) is document 1 alone (header, key line, body).
  std::string bytes;
  for (int i = first; i <= last; ++i) bytes += Sjis(kLogLines[i]) + "\r\n";
  return bytes;
}

// Records the override cursor in force when each dialog is shown; runs
// `whileShown`, when set, while a message is up, as the event loop of a modal
// box runs whatever reaches the window meanwhile.
class CursorWatchingDialogs : public FakeDialogs {
 public:
  // One entry per dialog shown, in order, holding nullopt when no override cursor was set.
  std::vector<std::optional<Qt::CursorShape>> cursors;
  std::function<void()> whileShown;

  std::string ChooseOpenFile(std::span<const tesvon::ui::FileFilter> filters,
                             std::string_view folder) override {
    record();
    return FakeDialogs::ChooseOpenFile(filters, folder);
  }

 protected:
  void DoShowMessage(std::string_view text, MessageIcon icon, std::string_view title) override {
    record();
    FakeDialogs::DoShowMessage(text, icon, title);
    // The message is recorded before whileShown runs, so anything the nested commands show lands
    // after it in messages.
    if (whileShown) whileShown();
  }

 private:
  void record() {
    const QCursor* cursor = QApplication::overrideCursor();
    cursors.push_back(cursor ? std::optional(cursor->shape()) : std::nullopt);
  }
};

}  // namespace

// init() builds a fresh folder, log, dialogs, program and window for every test; cleanup() frees
// the window first, because it was built with references to the program and the dialogs.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TempDir> m_dir;
  std::string m_logPath;
  std::unique_ptr<CursorWatchingDialogs> m_dialogs;
  std::unique_ptr<tesvon::ui::Program> m_program;
  // Points into m_program, and is cleared before the program is freed.
  LogStore* m_store = nullptr;  // the program's
  std::unique_ptr<MainWindow> m_window;

  template <typename T>
  T* child(const char* name) {
    T* found = m_window->findChild<T*>(QLatin1String(name));
    // A missing object means the window is not built to the design, so the whole run stops rather
    // than going on with a null pointer; child() never returns null.
    if (!found) qFatal("no %s named %s", T::staticMetaObject.className(), name);
    return found;
  }

  // Chooses the menu entry as a click does; fails on a missing or disabled one.
  void trigger(const char* name) {
    QAction* action = child<QAction>(name);
    // A disabled entry fails the test and leaves trigger() before the action runs.
    QVERIFY2(action->isEnabled(), name);
    action->trigger();
  }

  void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }

  void loadTheLog() {
    m_dialogs->openAnswers.push_back(m_logPath);
    trigger("mnuFileOpen");
    // Seven lines: all of kLogLines, the preamble included. The load summary is cleared so
    // OnlyMessage() in the test sees only what comes after.
    QCOMPARE(m_store->LineTotal, 7);
    m_dialogs->Clear();
  }

  // The HTML exports write next to the log, as its path plus ".htm".
  std::string Page() { return ReadFile(m_logPath + ".htm"); }

 private slots:
  void init() {
    // Folder and file names with blanks, "&" and Japanese, as users have them.
    m_dir = std::make_unique<TempDir>("tesvon app ログ&");
    m_logPath = m_dir->File("会議室 1.txt");
    tesvon::testing::WriteFile(m_logPath, LogBytes(0, 6));
    m_dialogs = std::make_unique<CursorWatchingDialogs>();
    m_program = std::make_unique<tesvon::ui::Program>();
    m_store = &m_program->store;
    // The same dialogs object is passed as both the dialogs and the file picker, so open calls and
    // messages are recorded in one place.
    m_window = std::make_unique<MainWindow>(*m_program, *m_dialogs, *m_dialogs);
    m_window->show();
    // Focus tests rely on the window being active with focus already on Command1.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
  }

  void cleanup() {
    m_window.reset();
    m_store = nullptr;
    m_program.reset();
    m_dialogs.reset();
    m_dir.reset();
  }

  // Menus and actions carry an empty geometry that is never compared; an action with empty text is
  // expected to be a separator.
  void layout_matchesDesign_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("alignment");

    auto row = [](const char* name, const char* kind, const char* text, QRect geometry,
                  Qt::Alignment alignment = {}) {
      // The alignment goes in as an int because the column and QFETCH are int.
      QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind) << U(text)
                          << geometry << int(alignment);
    };
    row("Command1", "QPushButton", "降順テキスト作成", {8, 0, 217, 25});
    row("Command4", "QPushButton", "降順ＨＴＭＬ作成", {8, 32, 217, 25});
    row("Command5", "QPushButton", "昇順HTML作成", {8, 64, 217, 25});
    row("Label1", "QLabel", "１行の文字数を指定", {8, 96, 113, 17}, Qt::AlignHCenter);
    row("Text1", "QLineEdit", "50", {136, 96, 89, 25}, Qt::AlignRight);
    row("mnuFile", "QMenu", "ﾌｧｲﾙ(&F)", {});
    row("mnuFileOpen", "QAction", "ＢＢＳテキストを開く(&O)", {});
    row("mnuFileBar1", "QAction", "", {});
    row("mnuFileExit", "QAction", "終了(&X)", {});
    row("mnuHelp", "QMenu", "ﾍﾙﾌﾟ(&H)", {});
    row("mnuHelpContents", "QAction", "説明(&C)", {});
    row("mnuHelpBar1", "QAction", "", {});
    row("mnuHelpAbout", "QAction", "ﾊﾞｰｼﾞｮﾝ情報(&A)Tesvon...", {});
  }

  void layout_matchesDesign() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QRect, geometry);
    QFETCH(int, alignment);

    // findChild searches every level, so menus and actions under the menu bar are found as well as
    // the controls.
    QObject* object = m_window->findChild<QObject*>(name);
    QVERIFY2(object, qPrintable(name));
    // The class name must match exactly: a subclass of the expected widget fails.
    QCOMPARE(QLatin1String(object->metaObject()->className()), kind);

    if (auto* action = qobject_cast<QAction*>(object)) {
      QCOMPARE(action->text(), text);
      QCOMPARE(action->isSeparator(), text.isEmpty());
      // Only the open entry (Ctrl+O) and the help entry (F1) have shortcuts; every other action,
      // separators included, must have none.
      const QKeySequence shortcut = name == u"mnuFileOpen" ? QKeySequence(Qt::CTRL | Qt::Key_O)
                                    : name == u"mnuHelpContents" ? QKeySequence(Qt::Key_F1)
                                                                 : QKeySequence();
      QCOMPARE(action->shortcut(), shortcut);
      return;
    }
    if (auto* menu = qobject_cast<QMenu*>(object)) {
      QCOMPARE(menu->title(), text);
      return;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    // Geometry is relative to the parent, which must be the central widget, so these rectangles
    // are client-area coordinates.
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->parentWidget(), m_window->centralWidget());
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      QCOMPARE(button->text(), text);
      QCOMPARE(button->shortcut(), QKeySequence());  // no access key
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
      QCOMPARE(label->text(), text);
      QCOMPARE(int(label->alignment() & Qt::AlignHorizontal_Mask), alignment);
      QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
      QCOMPARE(edit->text(), text);
      QCOMPARE(int(edit->alignment() & Qt::AlignHorizontal_Mask), alignment);
      QVERIFY(!edit->isReadOnly());
      // QLineEdit's own default maxLength is 32767, so this holds only where the window has raised
      // it.
      QVERIFY(edit->maxLength() > 1000000);
    }
  }

  void window_hasCaptionMenusClientSizeAndIcon() {
    QCOMPARE(m_window->objectName(), QStringLiteral("frmMain"));
    QCOMPARE(m_window->windowTitle(), U("トルメア"));
    // The client area at 15 twips a pixel; it must sit below the menu bar, not under it.
    QCOMPARE(m_window->centralWidget()->size(), QSize(231, 118));
    QVERIFY(m_window->centralWidget()->y() >= m_window->menuBar()->height());

    QStringList menus;
    // Each menu-bar action must carry a menu; a plain action there would give a null menu().
    for (QAction* action : m_window->menuBar()->actions()) menus << action->menu()->objectName();
    QCOMPARE(menus, QStringList({"mnuFile", "mnuHelp"}));
    auto names = [](QMenu* menu) {
      QStringList list;
      for (QAction* action : menu->actions()) list << action->objectName();
      return list;
    };
    QCOMPARE(names(child<QMenu>("mnuFile")),
             QStringList({"mnuFileOpen", "mnuFileBar1", "mnuFileExit"}));
    QCOMPARE(names(child<QMenu>("mnuHelp")),
             QStringList({"mnuHelpContents", "mnuHelpBar1", "mnuHelpAbout"}));

    // Every size a desktop asks for, each drawn at that size.
    const QIcon icon = m_window->windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
      QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
      const QImage image = icon.pixmap(size, size).toImage();
      QCOMPARE(image.size(), QSize(size, size));
      // A corner is transparent, the page's edge black, wherever it is drawn.
      QCOMPARE(qAlpha(image.pixel(size - 1, 0)), 0);
      QCOMPARE(image.pixelColor(0, size / 2), QColor(Qt::black));
      // Pictures for a person to look at, when the build asks for them.
      const QString shots = qEnvironmentVariable("TESVON_SCREENSHOT_DIR");
      // Only the 48 and 256 pixel images are saved, and only when TESVON_SCREENSHOT_DIR is set;
      // mkpath creates the folder if needed.
      if (!shots.isEmpty() && (size == 48 || size == 256)) {
        QVERIFY(QDir().mkpath(shots));
        QVERIFY(image.save(shots + QStringLiteral("/window-icon-%1.png").arg(size)));
      }
    }
  }

  void resizing_leavesControlsInPlace() {
    const char* const names[] = {"Command1", "Command4", "Command5", "Label1", "Text1"};
    QList<QRect> before;
    for (const char* name : names) before << child<QWidget>(name)->geometry();
    // One size larger and one smaller than the client area; controls keep their design rectangles
    // either way. qWait(0) lets pending resize events reach the children before geometries are
    // read.
    for (QSize size : {QSize(640, 480), QSize(120, 60)}) {
      m_window->resize(size);
      QTest::qWait(0);
      QList<QRect> after;
      for (const char* name : names) after << child<QWidget>(name)->geometry();
      QCOMPARE(after, before);
    }
  }

  void focus_startsOnCommand1_andTabWalksTheDesignOrder() {
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("Command1"));
    // Label1 takes no focus, so Tab goes from Command1 through Command4, Command5 and Text1 and
    // wraps back to Command1.
    const char* const order[] = {"Command4", "Command5", "Text1", "Command1"};
    for (const char* name : order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(name));
    }
  }

  void keyRightAfterStart_pressesCommand1_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter (keypad)") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }

  void keyRightAfterStart_pressesCommand1() {
    QFETCH(int, key);
    // Focus starts on Command1, so each of these keys presses it; with no log loaded, the
    // not-loaded message is the visible sign of the press.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(Q(m_dialogs->OnlyMessage()), U("ファイルが読み込まれていません。"));
    QCOMPARE(m_dialogs->messages[0].title, std::string("Tesvon"));
  }

  void openCommand_asksForTheLogAndLoadsIt() {
    m_dialogs->openAnswers.push_back(m_logPath);
    trigger("mnuFileOpen");

    // A single open dialog, offering only the all-files filter.
    QCOMPARE(m_dialogs->openCalls.size(), size_t{1});
    const std::vector<FakeDialogs::Filter> everyFile = {{"すべてのﾌｧｲﾙ (*.*)", {"*.*"}}};
    QCOMPARE(m_dialogs->openCalls[0].filters, everyFile);
    // "a:\home\" is no folder here, and nothing was chosen before.
    QCOMPARE(m_dialogs->openCalls[0].initialFolder, tesvon::platform::HomeFolder());
    // The summary counts two documents and seven lines, the preamble line included in the seven.
    QCOMPARE(Q(m_dialogs->OnlyMessage()), U("2 文書　7　行　読込ました"));
    QCOMPARE(m_store->SourcePath, m_logPath);
    QCOMPARE(m_store->DocCount, 2);
  }

  void ctrlO_opensTheDialog_whateverHasFocus_data() {
    QTest::addColumn<QString>("focus");
    for (const char* name : {"Command1", "Command4", "Command5", "Text1"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }

  void ctrlO_opensTheDialog_whateverHasFocus() {
    QFETCH(QString, focus);
    QWidget* widget = m_window->findChild<QWidget*>(focus);
    widget->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), widget);

    // No answer is queued, so the dialog returns empty as a cancel would; from Text1, the text
    // staying "50" shows the letter went to the shortcut, not into the field.
    QTest::keyClick(widget, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_dialogs->openCalls.size(), size_t{1});
    QVERIFY(m_dialogs->messages.empty());  // cancelled: nothing to report
    if (focus == u"Text1")                 // the key went to the menu, not into the text
      QCOMPARE(child<QLineEdit>("Text1")->text(), QStringLiteral("50"));
  }

  void altF_thenO_opensTheDialog() {
    // Alt+F opens mnuFile by its &F and O picks the entry by its &O; the menu pops up through the
    // event loop, hence the QTRY waits.
    QTest::keyClick(m_window.get(), Qt::Key_F, Qt::AltModifier);
    QMenu* menu = child<QMenu>("mnuFile");
    QTRY_VERIFY(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_O);
    QTRY_COMPARE(m_dialogs->openCalls.size(), size_t{1});
  }

  void cancelledOpen_keepsTheLoadedLog() {
    loadTheLog();
    // With openAnswers empty, ChooseOpenFile returns empty text, which the window treats as a
    // cancel.
    trigger("mnuFileOpen");  // no answer queued: the user cancels

    QCOMPARE(m_dialogs->openCalls.size(), size_t{1});
    QVERIFY(m_dialogs->messages.empty());
    QCOMPARE(m_store->SourcePath, m_logPath);
    QCOMPARE(m_store->LineTotal, 7);
    // The export after the cancel still works from the earlier log.
    click("Command1");
    QCOMPARE(Q(m_dialogs->OnlyMessage()), Q(m_logPath + ".Rを作成しました"));
  }

  void outOfMemoryWhileLoading_showsOneMessageAndKeepsTheLoadedLog() {
    if (!tesvon::testing::kAddressSpaceLimitWorks)
      QSKIP("AddressSanitizer's own reservations leave no address-space limit");
    loadTheLog();
    // 8 Mi empty lines: 8 MiB of bytes but 64 MiB of line table, loaded
    // while the window may take only 32 MiB more. Written in pieces, so that
    // no large block freed by the test is left for the load to reuse.
    const std::string big = m_dir->File("大きな記録.txt");
    {
      // Eight pieces of 1 MiB of "\n" make the 8 Mi empty lines.
      std::ofstream out(big, std::ios::binary);
      const std::string piece(1 << 20, '\n');
      for (int i = 0; i < 8; ++i) out << piece;
    }
    m_dialogs->openAnswers.push_back(big);
    {
      // 32 << 20 is 32 MiB of headroom; the limit ends with this scope, before the checks below,
      // so their own allocations are not held to it.
      const tesvon::testing::AddressSpaceLimit limit(32 << 20);
      trigger("mnuFileOpen");
    }
    // Exactly one Critical message naming the file, and the store still holds the first log's
    // path, line count and document count.
    QCOMPARE(m_dialogs->messages.size(), size_t{1});
    QCOMPARE(Q(m_dialogs->messages[0].text),
             Q(big + "を読み込めませんでした。メモリが足りません。"));
    QCOMPARE(m_dialogs->messages[0].icon, MessageIcon::Critical);
    QCOMPARE(m_store->SourcePath, m_logPath);
    QCOMPARE(m_store->LineTotal, 7);
    QCOMPARE(m_store->DocCount, 2);
    // The window goes on with the log it had.
    m_dialogs->Clear();
    click("Command1");
    QCOMPARE(Q(m_dialogs->OnlyMessage()), Q(m_logPath + ".Rを作成しました"));
  }

  void utf8Log_loadsAsItsShiftJisOriginalDoes_andItsPageIsUtf8() {
    // The same log saved again by an editor in UTF-8.
    std::string utf8;
    for (const char* line : kLogLines) utf8 += std::string(line) + "\r\n";
    const std::string utf8Path = m_dir->File("会議室 UTF-8.txt");
    tesvon::testing::WriteFile(utf8Path, utf8);
    // Answers are taken oldest first: the Shift_JIS log loads, then its UTF-8 copy, and both loads
    // must report the same summary.
    m_dialogs->openAnswers.push_back(m_logPath);
    m_dialogs->openAnswers.push_back(utf8Path);
    trigger("mnuFileOpen");
    trigger("mnuFileOpen");
    QCOMPARE(m_dialogs->messages.size(), size_t{2});
    QCOMPARE(Q(m_dialogs->messages[1].text), Q(m_dialogs->messages[0].text));
    QCOMPARE(Q(m_dialogs->messages[1].text), U("2 文書　7　行　読込ました"));
    QCOMPARE(m_store->SourcePath, utf8Path);

    // Typed 10: the body line of 25 characters (75 bytes) is cut into 10,
    // 10 and 5 characters.
    QLineEdit* text1 = child<QLineEdit>("Text1");
    text1->setFocus();
    // Selecting all first makes the typed "10" replace "50" rather than add to it.
    text1->selectAll();
    QTest::keyClicks(text1, QStringLiteral("10"));
    m_dialogs->Clear();
    click("Command5");
    QCOMPARE(Q(m_dialogs->OnlyMessage()), Q(utf8Path + ".htmを作成しました"));
    const std::string page = ReadFile(utf8Path + ".htm");
    // A page made from the UTF-8 log declares charset UTF-8; the text below is matched as UTF-8,
    // not through Sjis.
    QVERIFY(page.find("<HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
                      "charset=UTF-8\">\r\n<TITLE>") != std::string::npos);
    QVERIFY(page.find("<CAPTION>　タイトル一覧  </CAPTION>") != std::string::npos);
    QVERIFY(
        page.find("あいうえおかきくけこ<BR>\r\nさしすせそたちつてと<BR>\r\nなにぬねの<BR>\r\n") !=
        std::string::npos);
    QVERIFY(page.find("\">戻る</A>") != std::string::npos);
  }

  void command1_writesTheReverseText() {
    loadTheLog();
    click("Command1");
    QCOMPARE(Q(m_dialogs->OnlyMessage()), Q(m_logPath + ".Rを作成しました"));
    QCOMPARE(m_dialogs->messages[0].icon, MessageIcon::None);
    // Document 2 first, then document 1; the preamble is left out.
    QCOMPARE(ReadFile(m_logPath + ".R"), LogBytes(4, 6) + LogBytes(1, 3));
    // The reverse-text command writes only the .R file, no page.
    QVERIFY(!tesvon::testing::FileExists(m_logPath + ".htm"));
  }

  void htmlButtons_useTheirOrderAndTheCurrentWidth_data() {
    QTest::addColumn<QString>("button");
    // A null QString leaves Text1 at its starting "50"; an empty one would be typed.
    QTest::addColumn<QString>("typed");  // null: leave Text1 as it starts
    QTest::addColumn<bool>("descending");
    QTest::addColumn<bool>("cut");

    QTest::newRow("Command5 at the starting 50")
        << QStringLiteral("Command5") << QString() << false << false;
    QTest::newRow("Command4 at the starting 50")
        << QStringLiteral("Command4") << QString() << true << false;
    QTest::newRow("Command5 after typing 10")
        << QStringLiteral("Command5") << QStringLiteral("10") << false << true;
    QTest::newRow("Command4 after typing 10")
        << QStringLiteral("Command4") << QStringLiteral("10") << true << true;
  }

  void htmlButtons_useTheirOrderAndTheCurrentWidth() {
    QFETCH(QString, button);
    QFETCH(QString, typed);
    QFETCH(bool, descending);
    QFETCH(bool, cut);
    loadTheLog();
    if (!typed.isNull()) {
      QLineEdit* text1 = child<QLineEdit>("Text1");
      text1->setFocus();
      text1->selectAll();
      QTest::keyClicks(text1, typed);
      QCOMPARE(text1->text(), typed);
    }

    // Button names are ASCII, so toLatin1 keeps them unchanged for child().
    click(button.toLatin1().constData());
    QCOMPARE(Q(m_dialogs->OnlyMessage()), Q(m_logPath + ".htmを作成しました"));

    const std::string page = Page();
    const auto first = page.find("<A NAME = \"001\">");
    const auto second = page.find("<A NAME = \"002\">");
    QVERIFY(first != std::string::npos && second != std::string::npos);
    // Document order shows in the anchors: the descending page has "002" before "001".
    QCOMPARE(second < first, descending);

    // At 50 the 25-character body fits on one line; at 10 it is cut into 10, 10 and 5 characters,
    // each ended by <BR> and CR LF.
    const std::string whole =
        Sjis("あいうえおかきくけこさしすせそたちつてとなにぬねの") + "<BR>\r\n";
    const std::string pieces = Sjis("あいうえおかきくけこ") + "<BR>\r\n" +
                               Sjis("さしすせそたちつてと") + "<BR>\r\n" + Sjis("なにぬねの") +
                               "<BR>\r\n";
    QCOMPARE(page.find(whole) != std::string::npos, !cut);
    QCOMPARE(page.find(pieces) != std::string::npos, cut);
  }

  void text1_isReadAtEachExport() {
    loadTheLog();
    click("Command5");
    const std::string at50 = Page();

    QLineEdit* text1 = child<QLineEdit>("Text1");
    text1->setFocus();
    QTest::keyClick(text1, Qt::Key_Backspace);  // "50" -> "5"
    click("Command5");
    const std::string at5 = Page();
    QVERIFY(at50 != at5);
    // At width 5 the body starts with its first five characters on a line of their own.
    QVERIFY(at5.find(Sjis("あいうえお") + "<BR>\r\n" + Sjis("かきくけこ")) != std::string::npos);

    // A text that is no width is judged only now, and refused.
    text1->clear();
    m_dialogs->Clear();
    // An empty width is refused only at the click, with one Critical message, and the .htm written
    // at width 5 is left untouched.
    click("Command4");
    QCOMPARE(m_dialogs->messages.size(), size_t{1});
    QCOMPARE(m_dialogs->messages[0].icon, MessageIcon::Critical);
    QCOMPARE(Page(), at5);  // the earlier page is left as it was
  }

  void exports_withNothingLoaded_sayNoFileIsLoaded_data() {
    QTest::addColumn<QString>("button");
    for (const char* name : {"Command1", "Command4", "Command5"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }

  void exports_withNothingLoaded_sayNoFileIsLoaded() {
    QFETCH(QString, button);
    // Each of the three exports, with no log loaded, gives the same not-loaded message.
    click(button.toLatin1().constData());
    QCOMPARE(Q(m_dialogs->OnlyMessage()), U("ファイルが読み込まれていません。"));
  }

  void commands_runUnderTheBusyCursor() {
    m_dialogs->openAnswers.push_back(m_logPath);
    trigger("mnuFileOpen");
    click("Command1");
    click("Command4");
    // The open dialog, the load summary and the two export reports.
    QCOMPARE(m_dialogs->cursors.size(), size_t{4});
    for (const auto& cursor : m_dialogs->cursors) QCOMPARE(cursor, std::optional(Qt::WaitCursor));
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // Help and version are no work: they keep the normal cursor.
    trigger("mnuHelpAbout");
    // The version box is recorded with no override cursor at all.
    QCOMPARE(m_dialogs->cursors.back(), std::nullopt);
  }

  // A box's own event loop delivers the clicks and keys that reach the
  // window while it is up; the commands they ask for must not run on the
  // state the first command is still working on.
  void commandsAskedForWhileABoxIsUp_areDropped() {
    loadTheLog();
    bool asked = false;
    // The asked flag makes the nested clicks run only inside the first box, the Command4 report;
    // inside it, an export, Ctrl+O and the version entry are all asked for.
    m_dialogs->whileShown = [&] {
      if (asked) return;
      asked = true;
      click("Command1");
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
      trigger("mnuHelpAbout");
    };
    click("Command4");
    QVERIFY(asked);
    // A single message, the page report, shows the version box was dropped too; no open call and
    // no .R file show the other two were.
    QCOMPARE(Q(m_dialogs->OnlyMessage()), Q(m_logPath + ".htmを作成しました"));
    QVERIFY(m_dialogs->openCalls.empty());
    QVERIFY(!tesvon::testing::FileExists(m_logPath + ".R"));

    // Once the box is closed, the window takes commands again.
    m_dialogs->whileShown = nullptr;
    m_dialogs->Clear();
    click("Command1");
    QCOMPARE(Q(m_dialogs->OnlyMessage()), Q(m_logPath + ".Rを作成しました"));
  }

  void help_showsItsTextUnderTheCurrentCaption() {
    trigger("mnuHelpContents");
    const QString help = Q(m_dialogs->OnlyMessage());
    // Help uses the Information icon and the window's caption as its title.
    QCOMPARE(m_dialogs->messages[0].icon, MessageIcon::Information);
    QCOMPARE(Q(m_dialogs->messages[0].title), U("トルメア"));
    // What the tool does, its three steps, where the outputs go and what
    // they are called, which logs it reads, and where to read more.
    const char* const parts[] = {
        "トルメアは、掲示板の過去ログ",
        "\n１．ﾌｧｲﾙ → ＢＢＳテキストを開く（Ctrl+O）で過去ログを選びます。\n",
        "\n２．「１行の文字数を指定」に、ページの本文の１行の文字数（1～32766）を入れます。\n",
        "\n３．ボタンを押します。\n　昇順HTML作成：",
        "　降順ＨＴＭＬ作成：",
        "　降順テキスト作成：",
        "出力はログと同じフォルダに作られます。ページは「ログの名前.htm」、テキストは"
        "「ログの名前.R」です。",
        "Shift_JIS（CP932）、UTF-8、EUC-JP",
        "詳しくは man tesvon と tesvon-batch --help をご覧ください。",
    };
    for (const char* part : parts) QVERIFY2(help.contains(U(part)), part);
    // The help text must not contain the phrase 存在しません.
    QVERIFY(!help.contains(U("存在しません")));

    m_dialogs->Clear();
    // After the caption changes, the help title follows it exactly, "&" included, while the text
    // stays the same.
    m_window->setWindowTitle(U("別の題 & 名"));
    trigger("mnuHelpContents");
    QCOMPARE(Q(m_dialogs->OnlyMessage()), help);
    QCOMPARE(Q(m_dialogs->messages[0].title), U("別の題 & 名"));
  }

  void f1_showsTheHelp_whateverHasFocus_data() {
    QTest::addColumn<QString>("focus");
    for (const char* name : {"Command1", "Command4", "Command5", "Text1"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }

  void f1_showsTheHelp_whateverHasFocus() {
    QFETCH(QString, focus);
    // The help text as the menu shows it, for comparison with what F1 shows.
    trigger("mnuHelpContents");
    const std::string help = m_dialogs->OnlyMessage();
    m_dialogs->Clear();

    QWidget* widget = m_window->findChild<QWidget*>(focus);
    widget->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), widget);
    // F1 reaches the help entry from every focusable control, giving the same text, icon and
    // title, and never opens the file dialog.
    QTest::keyClick(widget, Qt::Key_F1);
    QCOMPARE(m_dialogs->OnlyMessage(), help);
    QCOMPARE(m_dialogs->messages[0].icon, MessageIcon::Information);
    QCOMPARE(Q(m_dialogs->messages[0].title), U("トルメア"));
    QVERIFY(m_dialogs->openCalls.empty());
  }

  void version_showsTheVersionUnderTheAppTitle() {
    trigger("mnuHelpAbout");
    // The version box has no icon and a fixed title, not the window caption that help uses.
    QCOMPARE(Q(m_dialogs->OnlyMessage()), U("Mivarel Ver0.1 Mar.14.1999"));
    QCOMPARE(m_dialogs->messages[0].icon, MessageIcon::None);
    QCOMPARE(Q(m_dialogs->messages[0].title), U("Tesvon"));
  }

  void exit_closesTheWindowAndEndsTheEventLoop_evenWithALogLoaded() {
    loadTheLog();
    // The program's event loop, ended by the last window's closing; the
    // watchdog ends it with another code if the window stays open.
    QTimer::singleShot(0, this, [this] { trigger("mnuFileExit"); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, [] { QApplication::exit(1); });
    watchdog.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!m_window->isVisible());
    // No message at all: the exit asks nothing even with a log loaded.
    QVERIFY(m_dialogs->messages.empty());  // no question asked
  }

  void module1Main_showsAFreshWindowEachStart() {
    FakeDialogs dialogs;
    for (int start = 0; start < 2; ++start) {
      // Each start builds a new Module1: no window before Main(), then a visible, non-modal
      // top-level window with an empty store and Text1 at "50"; the "12" set on the first pass
      // must not show up on the second.
      Module1 module1(dialogs, dialogs);
      QCOMPARE(module1.frmMain(), nullptr);
      module1.Main();
      MainWindow* window = module1.frmMain();
      QVERIFY(window);
      QVERIFY(window->isVisible());
      QVERIFY(!window->isModal());
      QCOMPARE(window->parentWidget(), nullptr);
      QCOMPARE(module1.Store().LineTotal, 0);
      auto* text1 = window->findChild<QLineEdit*>("Text1");
      QCOMPARE(text1->text(), QStringLiteral("50"));
      text1->setText(QStringLiteral("12"));  // forgotten by the next start
    }
  }
};

// Creates the QApplication and runs each private slot, data-driven ones once per row, with init()
// and cleanup() around each.
QTEST_MAIN(MainWindowTest)
#include "main_window_tests.moc"
