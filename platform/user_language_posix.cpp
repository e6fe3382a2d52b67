/*
 * Reads the process's LC_ALL, LC_MESSAGES and LANG and lets IsJapaneseLocale decide.
 */
#include <cstdlib>

#include "platform/user_language.h"

namespace tesvon::platform {

bool IsJapaneseUser() {
  return IsJapaneseLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

}  // namespace tesvon::platform
