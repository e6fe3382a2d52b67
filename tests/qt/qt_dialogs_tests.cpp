// The real Qt dialogs on the offscreen platform. Each modal dialog is
// answered from a timer that inspects it and closes it, so exec() returns.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "qt/qt_dialogs.h"
#include "tests/qt/when_shown.h"
#include "tests/test_files.h"
#include "ui/messages.h"

using tesvon::qt::QtDialogs;
using tesvon::testing::TempDir;
using tesvon::testing::WhenShown;
using tesvon::ui::MessageIcon;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

std::optional<Qt::CursorShape> OverrideShape() {
  const QCursor* cursor = QApplication::overrideCursor();
  return cursor ? std::optional(cursor->shape()) : std::nullopt;
}

}  // namespace

class QtDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void nameFilters_keepTheDescriptionAndMatchEveryFile() {
    using tesvon::ui::FileFilter;
    QCOMPARE(tesvon::qt::QtNameFilters(tesvon::ui::OpenFilters),
             QStringList{U("すべてのﾌｧｲﾙ (*.*) (*)")});
    // Several patterns, several filters, in their order.
    const std::string_view logs[] = {"*.txt", "*.log"};
    const std::string_view everything[] = {"*.*"};
    const FileFilter filters[] = {{"ログ", logs}, {"すべて", everything}};
    QCOMPARE(tesvon::qt::QtNameFilters(filters),
             (QStringList{U("ログ (*.txt *.log)"), U("すべて (*)")}));
    QCOMPARE(tesvon::qt::QtNameFilters({}), QStringList());
  }

  void message_isModalWithOneOkButtonTheIconAndTheTitle_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("boxIcon");
    QTest::newRow("no icon, default title")
        << int(MessageIcon::None) << QString() << int(QMessageBox::NoIcon);
    QTest::newRow("information under the caption")
        << int(MessageIcon::Information) << U("トルメア") << int(QMessageBox::Information);
    QTest::newRow("a failure") << int(MessageIcon::Critical) << U("Tesvon")
                               << int(QMessageBox::Critical);
  }

  void message_isModalWithOneOkButtonTheIconAndTheTitle() {
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(int, boxIcon);
    // A path that would be markup if the box read its text as rich text.
    const QString text = U("/tmp/<b>会議室</b> & 1.txt.htmを作成しました");

    QtDialogs dialogs;
    bool seen = false;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      seen = true;
      QCOMPARE(box->text(), text);
      QCOMPARE(box->textFormat(), Qt::PlainText);
      QCOMPARE(box->windowTitle(), title.isNull() ? U("Tesvon") : title);
      QCOMPARE(int(box->icon()), boxIcon);
      QCOMPARE(box->buttons().size(), 1);
      QCOMPARE(box->standardButton(box->buttons().front()), QMessageBox::Ok);
      QCOMPARE(OverrideShape(), std::optional(Qt::ArrowCursor));
      box->buttons().front()->click();
    });
    {
      // Shown from inside a busy command, as the exports show their report.
      QApplication::setOverrideCursor(Qt::WaitCursor);
      if (title.isNull())
        dialogs.ShowMessage(text.toStdString(), MessageIcon(icon));
      else
        dialogs.ShowMessage(text.toStdString(), MessageIcon(icon), title.toStdString());
      QCOMPARE(OverrideShape(), std::optional(Qt::WaitCursor));
      QApplication::restoreOverrideCursor();
    }
    QVERIFY(seen);
  }

  // Where it starts is the program's choice (the open command's), made the
  // same for every front-end; the dialog goes there.
  void openDialog_showsTheDescriptionAndStartsInTheFolderGiven() {
    TempDir dir("tesvon dialog フォルダ");
    const std::string file = dir.File("ログ");  // no extension at all
    tesvon::testing::WriteFile(file, "x\r\n");
    const std::string folder = dir.path().string();
    const QString startIn = QString::fromStdString(folder);

    QWidget owner;
    QtDialogs dialogs;
    dialogs.SetOwner(&owner);
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      QCOMPARE(dialog->objectName(), QStringLiteral("dlgCommonDialog"));
      QCOMPARE(dialog->parentWidget(), &owner);
      QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(startIn).canonicalPath());
      auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
      QVERIFY(types);
      QCOMPARE(types->count(), 1);
      QCOMPARE(types->itemText(0), U("すべてのﾌｧｲﾙ (*.*)"));
      auto* model = dialog->findChild<QFileSystemModel*>();
      QVERIFY(model);
      QCOMPARE(model->nameFilters(), QStringList{QStringLiteral("*")});
      dialog->reject();
    });
    QCOMPARE(dialogs.ChooseOpenFile(tesvon::ui::OpenFilters, folder), std::string());
  }

  void openDialog_returnsTheChosenPath_orEmptyOnCancel() {
    TempDir dir("tesvon dialog 会議室 &");
    const std::string file = dir.File("ログ 1");
    tesvon::testing::WriteFile(file, "x\r\n");

    QtDialogs dialogs;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      dialog->selectFile(QString::fromStdString(file));
      static_cast<QDialog*>(dialog)->accept();  // as the Open button does
    });
    QCOMPARE(dialogs.ChooseOpenFile(tesvon::ui::OpenFilters, dir.path().string()), file);

    // The same dialog again: nothing of the last choice is returned.
    WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    QCOMPARE(dialogs.ChooseOpenFile(tesvon::ui::OpenFilters, dir.path().string()), std::string());
  }
};

QTEST_MAIN(QtDialogsTest)
#include "qt_dialogs_tests.moc"
