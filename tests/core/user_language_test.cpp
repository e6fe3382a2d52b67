/*
 * These tests check IsJapaneseLocale, which takes the values of LC_ALL, LC_MESSAGES and LANG in
 * that order of precedence. The first one that is set and non-empty decides. It counts as Japanese
 * when it is "ja" alone or followed by '_', '.' or '@'. Case matters, and "jam" does not count.
 */
#include "platform/user_language.h"

#include <gtest/gtest.h>

namespace tesvon::platform {
namespace {

TEST(IsJapaneseLocale, FirstSetVariableDecidesAsPosixOrdersThem) {
  struct Case {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    bool japanese;
  };
  const Case cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", true},
      {nullptr, nullptr, "ja", true},
      {nullptr, nullptr, "ja_JP.eucJP", true},
      {nullptr, nullptr, "ja.UTF-8", true},
      {nullptr, nullptr, "ja@cjknarrow", true},
      {nullptr, nullptr, "C.UTF-8", false},
      {nullptr, nullptr, "en_US.UTF-8", false},
      {nullptr, nullptr, "jam", false},  // another language that starts the same
      {nullptr, nullptr, "JA_JP", false},
      {nullptr, nullptr, nullptr, false},
      // LC_ALL overrides everything, LC_MESSAGES overrides LANG.
      {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", false},
      {"ja_JP.UTF-8", "C", "C", true},
      {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", true},
      {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", false},
      // An empty variable counts as unset.
      {"", "", "ja_JP.UTF-8", true},
      {"", "C", "ja_JP.UTF-8", false},
  };
  // A null value is printed as "(unset)", because inserting a null const char* into a stream is
  // undefined.
  for (const Case& c : cases) {
    EXPECT_EQ(IsJapaneseLocale(c.lcAll, c.lcMessages, c.lang), c.japanese)
        << (c.lcAll ? c.lcAll : "(unset)") << " / " << (c.lcMessages ? c.lcMessages : "(unset)")
        << " / " << (c.lang ? c.lang : "(unset)");
  }
}

}  // namespace
}  // namespace tesvon::platform
