// Telling a log from other text without loading it: the document rule fed
// in stretches, and text saved as UTF-16 or UTF-32 read as UTF-8.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "log/document_probe.h"
#include "text/wide_text.h"

namespace tesvon {
namespace {

// A header line and the search key after it, in each encoding.
const std::string kSjisLog = std::string("001   ABC 1234 567/89  00120 title\r\n") +
                             "\x8C\x9F\x8D\xF5\x83\x4C\x81\x5B\x81\x46x\r\nbody\r\n";
const std::string kUtf8Log =
    "\xEF\xBB\xBF"
    "001   ABC 1234 567/89  00120 "
    "title\n\xE6\xA4\x9C\xE7\xB4\xA2\xE3\x82\xAD\xE3\x83\xBC\xEF\xBC\x9A";
const std::string kEucLog =
    "pre\r001   ABC 1234 567/89  00120 title\r\xB8\xA1\xBA\xF7\xA5\xAD\xA1\xBC\xA1\xA7\r";

TEST(DocumentProbe, FindsADocumentAsTheLoaderDoesWhateverTheStretches) {
  struct Case {
    std::string name;
    std::string bytes;
    bool document;
  };
  const Case cases[] = {
      {"Shift_JIS, CR LF", kSjisLog, true},
      {"UTF-8 with its mark, the key on a last line without a line end", kUtf8Log, true},
      {"EUC-JP, lone CRs", kEucLog, true},
      {"a memo", "shopping\r\nmilk\r\n", false},
      {"the key without a header before it", "x\r\n\x8C\x9F\x8D\xF5\x83\x4C\x81\x5B\x81\x46\r\n",
       false},
      // The line after a candidate is never tested itself: a second header
      // line right after the first opens nothing.
      {"the key two lines after a header",
       "001   ABC 1234 567/89  00120 title\r\n002   ABC 1234 567/89  00120 title\r\n"
       "\x8C\x9F\x8D\xF5\x83\x4C\x81\x5B\x81\x46\r\n",
       false},
      {"a header too short",
       "001   ABC 1234 567/89  0012\r\n\x8C\x9F\x8D\xF5\x83\x4C\x81\x5B\x81\x46", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(log::HoldsDocument(c.bytes), c.document);
    // Byte by byte: a CR LF split between two stretches is one line end.
    log::DocumentProbe probe;
    for (const char byte : c.bytes) probe.Feed(std::string_view(&byte, 1));
    EXPECT_EQ(probe.Finish(), c.document);
  }
}

TEST(DocumentProbe, ALineStartingWithTheKeysWordsInAnyEncoding) {
  EXPECT_TRUE(log::HasSearchKeyLine("\x8C\x9F\x8D\xF5\x83\x4C\x81\x5B"));
  EXPECT_TRUE(log::HasSearchKeyLine("\xE6\xA4\x9C\xE7\xB4\xA2\xE3\x82\xAD\xE3\x83\xBC:"));
  EXPECT_TRUE(log::HasSearchKeyLine("\xB8\xA1\xBA\xF7\xA5\xAD\xA1\xBC x"));
  EXPECT_FALSE(log::HasSearchKeyLine(" \x8C\x9F\x8D\xF5\x83\x4C\x81\x5B"));
  EXPECT_FALSE(log::HasSearchKeyLine("\x8C\x9F\x8D\xF5"));
}

TEST(WideText, MarksAndUnitsReadAsUtf8) {
  using text::WideForm;
  EXPECT_EQ(text::WideFormOfMark(std::string("\xFF\xFE\0\0a", 5)), WideForm::Utf32Le);
  EXPECT_EQ(text::WideFormOfMark(std::string("\0\0\xFE\xFF", 4)), WideForm::Utf32Be);
  EXPECT_EQ(text::WideFormOfMark("\xFF\xFE"
                                 "a"),
            WideForm::Utf16Le);
  EXPECT_EQ(text::WideFormOfMark("\xFE\xFF"), WideForm::Utf16Be);
  EXPECT_EQ(text::WideFormOfMark("ab"), std::nullopt);

  struct Case {
    std::string bytes;
    WideForm form;
    std::string utf8;
  };
  const Case cases[] = {
      {std::string("a\0\x5C\x69", 4), WideForm::Utf16Le, "a\xE6\xA5\x9C"},
      {std::string("\0a\x69\x5C", 4), WideForm::Utf16Be, "a\xE6\xA5\x9C"},
      // A pair of surrogates is one character; a lone one, and half a unit
      // at the end, are U+FFFD.
      {std::string("\x3D\xD8\x00\xDE", 4), WideForm::Utf16Le, "\xF0\x9F\x98\x80"},
      {std::string("\x3D\xD8x\0", 4), WideForm::Utf16Le, "\xEF\xBF\xBDx"},
      {std::string("x\0y", 3), WideForm::Utf16Le, "x\xEF\xBF\xBD"},
      {std::string("\0\xF6\x01\0", 4), WideForm::Utf32Le, "\xF0\x9F\x98\x80"},
      {std::string("\0\x11\0\0", 4), WideForm::Utf32Be, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(text::Utf8FromWide(c.bytes, c.form), c.utf8);
}

}  // namespace
}  // namespace tesvon
