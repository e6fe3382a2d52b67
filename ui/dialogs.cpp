#include "platform/dialogs.h"

namespace tesvon::platform {

Dialogs::~Dialogs() = default;

}  // namespace tesvon::platform
