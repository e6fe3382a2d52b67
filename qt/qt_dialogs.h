#pragma once
// The dialogs of the real program: a modal QMessageBox and a modal
// QFileDialog, both owned by the main window once it exists.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <span>
#include <string>
#include <string_view>

#include "ui/dialogs.h"
#include "ui/file_picker.h"

class QFileDialog;
class QWidget;

namespace tesvon::qt {

// The Qt name filters for the open dialog's filters. Each description is
// kept as written and its patterns are put in the parentheses Qt reads them
// from; "*.*" becomes "*", since on this system a file needs no dot to be
// "every file".
QStringList QtNameFilters(std::span<const ui::FileFilter> filters);

class QtDialogs : public ui::Dialogs, public ui::FilePicker {
 public:
  // The window the dialogs belong to; until it is set they have no parent.
  // The open dialog `dlgCommonDialog` is created as a child of this window.
  void SetOwner(QWidget* owner);

  std::string ChooseOpenFile(std::span<const ui::FileFilter> filters,
                             std::string_view initialFolder) override;

 protected:
  void DoShowMessage(std::string_view text, ui::MessageIcon icon, std::string_view title) override;

 private:
  QFileDialog& CommonDialog();

  QPointer<QWidget> owner_;
  QPointer<QFileDialog> dlgCommonDialog_;
};

}  // namespace tesvon::qt
