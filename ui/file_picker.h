#pragma once
// The open dialog as the open command asks for it: which files it lists and
// where it starts. Each toolkit writes the filters in its own form; none of
// them is spelled here.

#include <span>
#include <string>
#include <string_view>

namespace tesvon::ui {

// One entry of the open dialog's list of file types: the text the user
// reads, and the patterns of the names it lists. "*.*" stands for every
// file, with or without a dot in its name.
struct FileFilter {
  std::string_view description;
  std::span<const std::string_view> patterns;
};

class FilePicker {
 public:
  virtual ~FilePicker();

  // Shows the open dialog in `initialFolder`, an existing folder, or where
  // the dialog itself chooses when it is empty, listing the files of the
  // first of `filters` (the user may pick another). Returns the full path of
  // the chosen file (UTF-8), or empty text when the user cancels.
  virtual std::string ChooseOpenFile(std::span<const FileFilter> filters,
                                     std::string_view initialFolder) = 0;
};

}  // namespace tesvon::ui
