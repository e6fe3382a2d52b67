#include "export/html_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tesvon::exporting {
namespace {

// Bytes that are no markup, among them the ones next to "&", "<" and ">" and
// every kind of code page 932 byte.
std::string PlainBytes(std::mt19937& random, std::size_t size) {
  static const unsigned char kAlphabet[] = {
      '%',  '\'', ';',  '=',  '?',  '{',  'a',         ' ',         0x00,        0x81, 0x82, 0xA6,
      0xE0, 0xFC, 0x40, 0x7E, 0x5C, 0xFF, 0x26 + 0x80, 0x3C + 0x80, 0x3E + 0x80, '\r', '\n'};
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(kAlphabet[random() % sizeof kAlphabet]);
  return bytes;
}

TEST(HtmlTextTest, FindsTheFirstMarkupAtEveryLengthAndPlace) {
  std::mt19937 random(4242);
  for (std::size_t size = 0; size <= 200; ++size) {
    // A buffer with markup right after the text: none of it may be found.
    std::string buffer = PlainBytes(random, size) + "<&>";
    ASSERT_EQ(FindMarkupCharacter(std::string_view(buffer.data(), size)), size) << size;
    for (std::size_t at = 0; at < size; ++at) {
      for (const char markup : {'&', '<', '>'}) {
        std::string text = buffer;
        text[at] = markup;
        // A second one later never hides the first.
        if (at + 7 < size) text[at + 7] = '&';
        ASSERT_EQ(FindMarkupCharacter(std::string_view(text.data(), size)), at)
            << "size " << size << " at " << at;
      }
    }
  }
}

// Escaping byte by byte, the plain way.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text)
    out += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  return out;
}

TEST(HtmlTextTest, EscapingAndItsGrowthMatchAByteByByteEscape) {
  std::mt19937 random(99);
  std::vector<std::string> texts = {std::string(5000, '&'), std::string(4099, '<') + "x",
                                    std::string(1009, '>') + std::string(1009, '&')};
  for (std::size_t size = 0; size <= 300; ++size) {
    std::string text = PlainBytes(random, size);
    for (auto& b : text)
      if (random() % 5 == 0) b = "&<>"[random() % 3];
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const std::string want = Escaped(text);
    ASSERT_EQ(HtmlText(text), want) << text.size();
    ASSERT_EQ(EscapeGrowth(text), want.size() - text.size()) << text.size();

    // In place, as from a loaded log: markup in the bytes just after the
    // text is read but never kept, and nothing is written past the room.
    const std::string log = text + std::string(31, '&');
    const std::size_t room = EscapedRoom(text.size());
    std::string out(room + 8, '#');
    char* end = EscapeLogTextInto(out.data(), std::string_view(log.data(), text.size()));
    ASSERT_EQ(std::string(out.data(), end), want) << text.size();
    ASSERT_EQ(out.substr(room), "########") << text.size();
  }
}

TEST(HtmlTextTest, TheThreeCharactersBecomeEntitiesAndNothingElseChanges) {
  EXPECT_EQ(HtmlText(""), "");
  EXPECT_EQ(HtmlText("<b>&amp;</b>"), "&lt;b&gt;&amp;amp;&lt;/b&gt;");
  // Code page 932 bytes, trail bytes that look like ASCII among them, stay.
  const std::string sjis = "\x95\x5C\x81\x5B\x83\x7B\x82\xA0";
  EXPECT_EQ(HtmlText(sjis + "<" + sjis), sjis + "&lt;" + sjis);
  const std::string longLine(300, '\x82');
  EXPECT_EQ(HtmlText(longLine + ">"), longLine + "&gt;");
}

}  // namespace
}  // namespace tesvon::exporting
