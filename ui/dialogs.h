#pragma once
// The seam through which the program tells the user something: the window
// supplies its toolkit's modal message box, the batch tool turns each message
// into a line, tests record them. Asking for a file is another seam
// (ui/file_picker.h), which only the window's open command needs.
//
// Every text crossing this seam is UTF-8 (paths included, as the file system
// gives them); only file contents are in code page 932.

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

 protected:
  virtual void DoShowMessage(std::string_view text, MessageIcon icon, std::string_view title) = 0;
};

}  // namespace tesvon::ui
