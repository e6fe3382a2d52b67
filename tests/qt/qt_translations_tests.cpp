// Qt's own dialog texts follow the locale the environment names. CTest runs
// this program twice: under LANG=ja_JP.UTF-8 with TESVON_EXPECTED_LANGUAGE=ja
// and under LANG=C.UTF-8 with TESVON_EXPECTED_LANGUAGE=en.

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <utility>

#include "qt/qt_dialogs.h"
#include "qt/qt_translations.h"
#include "tests/qt/when_shown.h"
#include "ui/messages.h"

using tesvon::qt::QtDialogs;
using tesvon::testing::WhenShown;

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

struct Texts {
  bool translated;
  QString open, cancel;                // the open dialog's buttons
  QString lookIn, fileName, fileType;  // its labels
  QString ok;                          // a message box's button
};

// Qt's texts as its translators wrote them; "&" marks an access key. Qt's
// Japanese for the OK button is "OK", as Japanese desktops write it.
Texts Expected() {
  if (qgetenv("TESVON_EXPECTED_LANGUAGE") == "ja")
    return {true,           U("開く(&O)"),        U("キャンセル"),
            U("アドレス:"), U("ファイル名(&N):"), U("ファイルの種類:"),
            U("OK")};
  return {false,  U("&Open"), U("Cancel"), U("Look in:"), U("File &name:"), U("Files of type:"),
          U("OK")};
}

}  // namespace

class QtTranslationsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    QVERIFY(!qgetenv("TESVON_EXPECTED_LANGUAGE").isEmpty());
    QCOMPARE(tesvon::qt::InstallQtTranslations(*qApp), Expected().translated);
  }

  void openDialog_buttonsAndLabelsSpeakTheLocalesLanguage() {
    const Texts want = Expected();
    QtDialogs dialogs;
    bool seen = false;
    WhenShown<QFileDialog>([&](QFileDialog* dialog) {
      seen = true;
      auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox");
      QVERIFY(box);
      QVERIFY(box->button(QDialogButtonBox::Open));
      QVERIFY(box->button(QDialogButtonBox::Cancel));
      QCOMPARE(box->button(QDialogButtonBox::Open)->text(), want.open);
      QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), want.cancel);
      const std::pair<const char*, QString> labels[] = {{"lookInLabel", want.lookIn},
                                                        {"fileNameLabel", want.fileName},
                                                        {"fileTypeLabel", want.fileType}};
      for (const auto& [name, text] : labels) {
        auto* label = dialog->findChild<QLabel*>(name);
        QVERIFY2(label, name);
        QCOMPARE(label->text(), text);
      }
      // A picture for a person to look at, when the build asks for it.
      const QString shots = qEnvironmentVariable("TESVON_SCREENSHOT_DIR");
      if (!shots.isEmpty()) {
        QVERIFY(QDir().mkpath(shots));
        QVERIFY(dialog->grab().save(shots +
                                    QStringLiteral("/open-dialog-%1.png")
                                        .arg(qEnvironmentVariable("TESVON_EXPECTED_LANGUAGE"))));
      }
      dialog->reject();
    });
    QCOMPARE(dialogs.ChooseOpenFile(tesvon::ui::OpenFilters, "a:\\home\\"), std::string());
    QVERIFY(seen);
  }

  void messageBox_okButtonSpeaksTheLocalesLanguage() {
    const Texts want = Expected();
    QtDialogs dialogs;
    bool seen = false;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      seen = true;
      QCOMPARE(box->buttons().size(), 1);
      QCOMPARE(box->buttons().front()->text(), want.ok);
      // The program's own text is never translated.
      QCOMPARE(box->text(), U("12 文書　345　行　読込ました"));
      box->buttons().front()->click();
    });
    dialogs.ShowMessage("12 文書　345　行　読込ました");
    QVERIFY(seen);
  }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_tests.moc"
