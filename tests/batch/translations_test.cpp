#include "batch/translations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "batch/batch_texts.h"

namespace tesvon::batch {
namespace {

TEST(ParsePoCatalog, ReadsEntriesOfTheGettextFormat) {
  const std::string po =
      "# a comment\n"
      "msgid \"\"\n"
      "msgstr \"\"\n"
      "\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
      "\n"
      "#: batch/main.cpp\n"
      "msgid \"one\"\n"
      "msgstr \"一\"\n"
      "\n"
      "msgid \"\"\n"
      "\"two \\\"lines\\\"\\n\"\n"
      "\"\\tand a \\\\\"\n"
      "msgstr \"二行\\n\"  \r\n"
      "\"\\tと \\\\\"\n"
      "\n"
      "msgid \"untranslated\"\n"
      "msgstr \"\"\n";
  Catalog catalog;
  std::string problem;
  ASSERT_TRUE(ParsePoCatalog(po, catalog, problem)) << problem;
  // The header (empty msgid) and the untranslated entry are left out.
  EXPECT_EQ(catalog, (Catalog{{"one", "一"}, {"two \"lines\"\n\tand a \\", "二行\n\tと \\"}}));
}

TEST(ParsePoCatalog, RefusesWhatIsNoCatalog) {
  const char* broken[] = {
      "msgid \"a\"\n",                               // no msgstr
      "msgstr \"a\"\n",                              // no msgid
      "msgid \"a\"\nmsgid \"b\"\nmsgstr \"c\"\n",    // two msgids
      "msgid \"a\nmsgstr \"b\"\n",                   // an open quote
      "msgid \"a\" x\nmsgstr \"b\"\n",               // text after the quote
      "msgid \"a\\q\"\nmsgstr \"b\"\n",              // an unknown escape
      "msgid a\nmsgstr \"b\"\n",                     // no quote
      "\"a\"\n",                                     // a string of no entry
      "msgid \"a\"\nmsgstr \"b\"\nmsgctxt \"c\"\n",  // a field this reader does not know
  };
  for (const char* po : broken) {
    Catalog catalog;
    std::string problem;
    EXPECT_FALSE(ParsePoCatalog(po, catalog, problem)) << po;
    EXPECT_FALSE(problem.empty()) << po;
  }
}

// A text changed in the code and not in the catalog would reach a Japanese
// user in English, and a catalog entry of no text is a translation lost.
TEST(JapaneseCatalog, TranslatesEveryTextOfTheToolAndNothingElse) {
  std::set<std::string> texts;
  for (std::string_view text : texts::Translated) texts.emplace(text);
  std::set<std::string> translated;
  for (const auto& [english, japanese] : JapaneseCatalog()) {
    translated.insert(english);
    EXPECT_NE(english, japanese);
  }
  EXPECT_EQ(translated, texts);

  UseJapanese(true);
  EXPECT_EQ(Tr(texts::NoLog), "ログが指定されていません");
  EXPECT_EQ(Tr("no such text"), "no such text");
  UseJapanese(false);
  EXPECT_EQ(Tr(texts::NoLog), "no LOG given");
}

}  // namespace
}  // namespace tesvon::batch
