#include "qt/qt_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>

#include "qt/override_cursor.h"

namespace tesvon::qt {
namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QMessageBox::Icon BoxIcon(ui::MessageIcon icon) {
  switch (icon) {
    case ui::MessageIcon::Information:
      return QMessageBox::Information;
    case ui::MessageIcon::Critical:
      return QMessageBox::Critical;
    case ui::MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QStringList QtNameFilters(std::span<const ui::FileFilter> filters) {
  QStringList nameFilters;
  for (const ui::FileFilter& filter : filters) {
    QStringList patterns;
    for (const std::string_view pattern : filter.patterns)
      patterns << (pattern == "*.*" ? QStringLiteral("*") : FromUtf8(pattern));
    nameFilters << FromUtf8(filter.description) + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return nameFilters;
}

void QtDialogs::SetOwner(QWidget* owner) { owner_ = owner; }

QFileDialog& QtDialogs::CommonDialog() {
  if (!dlgCommonDialog_) {
    dlgCommonDialog_ = new QFileDialog(owner_);
    dlgCommonDialog_->setObjectName(QStringLiteral("dlgCommonDialog"));
    dlgCommonDialog_->setFileMode(QFileDialog::ExistingFile);
    dlgCommonDialog_->setAcceptMode(QFileDialog::AcceptOpen);
    // Qt's own dialog, because a desktop's native one may cut a description
    // at its first "(" and the description here holds "(*.*)" itself. With
    // the details hidden, the list shows the description exactly as given.
    dlgCommonDialog_->setOption(QFileDialog::DontUseNativeDialog);
    dlgCommonDialog_->setOption(QFileDialog::HideNameFilterDetails);
  }
  return *dlgCommonDialog_;
}

std::string QtDialogs::ChooseOpenFile(std::span<const ui::FileFilter> filters,
                                      std::string_view initialFolder) {
  QFileDialog& dialog = CommonDialog();
  dialog.setNameFilters(QtNameFilters(filters));
  if (!initialFolder.empty())
    dialog.setDirectory(QFile::decodeName(
        QByteArray(initialFolder.data(), static_cast<qsizetype>(initialFolder.size()))));
  dialog.selectFile(QString());
  // A command may run under the busy cursor; the user needs the pointer.
  const OverrideCursor pointer(Qt::ArrowCursor);
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return {};
  return QFile::encodeName(chosen.front()).toStdString();
}

void QtDialogs::DoShowMessage(std::string_view text, ui::MessageIcon icon, std::string_view title) {
  QMessageBox box(BoxIcon(icon), FromUtf8(title), FromUtf8(text), QMessageBox::Ok, owner_);
  // Messages carry paths and log text, which may hold "<" or "&": never
  // let them be read as markup.
  box.setTextFormat(Qt::PlainText);
  const OverrideCursor pointer(Qt::ArrowCursor);
  box.exec();
}

}  // namespace tesvon::qt
