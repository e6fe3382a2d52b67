#include <windows.h>

#include "platform/user_language.h"

namespace tesvon::platform {

// Windows users choose their language in the system's settings, not through
// variables; the display language of their account is what they read.
bool IsJapaneseUser() { return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE; }

}  // namespace tesvon::platform
