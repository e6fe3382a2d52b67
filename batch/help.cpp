/*
 * Joins the translated introduction, the option list in the user's language and the translated
 * closing into the help text.
 */
#include "batch/help.h"

#include "batch/batch_texts.h"
#include "batch/help_options.h"
#include "batch/translations.h"

namespace tesvon::batch {

std::string HelpText() {
  std::string text(Tr(texts::HelpIntro));
  text += UsingJapanese() ? help::JapaneseOptions : help::EnglishOptions;
  text += Tr(texts::HelpClosing);
  return text;
}

}  // namespace tesvon::batch
