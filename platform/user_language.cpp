/*
 * Picks the first set, non-empty locale value in the given order and checks whether its language
 * part is exactly "ja".
 */
#include "platform/user_language.h"

namespace tesvon::platform {

bool IsJapaneseLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  std::string_view chosen;
  for (const char* value : {lcAll, lcMessages, lang}) {
    if (value != nullptr && *value != '\0') {
      chosen = value;
      break;
    }
  }
  // language[_territory][.codeset][@modifier]
  if (!chosen.starts_with("ja")) return false;
  // A letter after "ja", as in "jam", names another language.
  return chosen.size() == 2 || chosen[2] == '_' || chosen[2] == '.' || chosen[2] == '@';
}

}  // namespace tesvon::platform
