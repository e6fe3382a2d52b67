#pragma once
// The seam through which the program talks to the user. The window supplies
// modal dialogs of its toolkit; tests and the batch tool supply their own.
//
// Every text crossing this seam is UTF-8 (paths included, as the file system
// gives them); only file contents are in code page 932.

#include <string>
#include <string_view>

#include "ui/messages.h"

namespace tesvon::ui {

enum class MessageIcon {
  None,
  Information,
  // Not one of the classic two: used only for the failures this tool reports
  // on top of them (a file that cannot be read or written, a refused width),
  // so that they stand apart from results.
  Critical,
};

class Dialogs {
 public:
  virtual ~Dialogs();

  // Shows `text` modally with one OK button; returns when the user closes it.
  void ShowMessage(std::string_view text, MessageIcon icon = MessageIcon::None,
                   std::string_view title = AppTitle) {
    DoShowMessage(text, icon, title);
  }

  // Shows the open dialog in `initialFolder`, an existing folder, or where
  // the dialog itself chooses when it is empty. `filter` is
  // "description|pattern". Returns the full path of the chosen file, or
  // empty text when the user cancels.
  virtual std::string ChooseOpenFile(std::string_view filter, std::string_view initialFolder) = 0;

 protected:
  virtual void DoShowMessage(std::string_view text, MessageIcon icon, std::string_view title) = 0;
};

}  // namespace tesvon::ui
