#pragma once
// Which language the user reads: the program's own words are Japanese, but
// what a tool says about how it is used (its usage, help and start-up
// errors) follows the user's language, Japanese or else English.

#include <string_view>

namespace tesvon::platform {

// Whether POSIX's locale variables ask for Japanese messages: the first of
// LC_ALL, LC_MESSAGES and LANG that is set and not empty decides, as POSIX
// orders them ("ja", "ja_JP.UTF-8", "ja_JP.eucJP@x" are Japanese; "C",
// "en_US.UTF-8", "jam" are not). A null or empty argument counts as unset.
bool IsJapaneseLocale(const char* lcAll, const char* lcMessages, const char* lang);

// Whether the user of this process reads Japanese: on POSIX systems from the
// locale variables above; on Windows from the user's UI language.
bool IsJapaneseUser();

}  // namespace tesvon::platform
