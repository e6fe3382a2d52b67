/*
 * Defines the out-of-line virtual destructors of both dialog seams.
 */
#include "ui/dialogs.h"

#include "ui/file_picker.h"

namespace tesvon::ui {

Dialogs::~Dialogs() = default;

FilePicker::~FilePicker() = default;

}  // namespace tesvon::ui
