#include "ui/dialogs.h"

namespace tesvon::ui {

Dialogs::~Dialogs() = default;

}  // namespace tesvon::ui
