// Characters of UTF-8 and EUC-JP logs: where each one begins and ends, by
// every way the core finds out (one step at a time, by 64-byte blocks with
// each classifier, in slices and in cut pieces).

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "text/eucjp_blocks.h"
#include "text/text.h"
#include "text/utf8_blocks.h"

namespace tesvon::text {
namespace {

// A text and the characters it divides into, in order.
struct CharCase {
  // The encoding the pieces of chars are read in; the same bytes divide differently under each, so
  // every walker below takes it alongside the text.
  Encoding encoding;
  const char* name;
  // Each string is one character as the core must divide it: a byte that starts nothing, or a
  // sequence cut short, stands alone as a one-byte character, so joining the strings gives the
  // test text and the vector is the division expected of it.
  std::vector<std::string> chars;
};

const std::vector<CharCase>& Cases() {
  // Built once on the first call and shared by every later one; within a case the order of chars
  // matters, since the text is their concatenation.
  static const std::vector<CharCase> cases = {
      {Encoding::Utf8, "ASCII and kanji", {"a", "\xE6\xA4\x9C", "b"}},
      {Encoding::Utf8,
       "two, three and four bytes",
       {"\xC2\xA9", "\xE3\x81\x82", "\xF0\x9F\x98\x80"}},
      {Encoding::Utf8,
       "the edges of the table of well-formed sequences",
       {"\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xE0\xBF\xBF", "\xE1\x80\x80", "\xEC\xBF\xBF",
        "\xED\x80\x80", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF", "\xF0\x90\x80\x80",
        "\xF0\xBF\xBF\xBF", "\xF1\x80\x80\x80", "\xF3\xBF\xBF\xBF", "\xF4\x80\x80\x80",
        "\xF4\x8F\xBF\xBF"}},
      {Encoding::Utf8, "overlong forms of two bytes", {"\xC0", "\xAF", "\xC1", "\xBF"}},
      {Encoding::Utf8,
       "overlong form of three bytes",
       {"\xE0", "\x80", "\xAF", "\xE0", "\x9F", "\xBF"}},
      {Encoding::Utf8,
       "overlong form of four bytes",
       {"\xF0", "\x80", "\x80", "\xAF", "\xF0", "\x8F"}},
      {Encoding::Utf8, "surrogates", {"\xED", "\xA0", "\x80", "\xED", "\xBF", "\xBF"}},
      {Encoding::Utf8, "past U+10FFFF", {"\xF4", "\x90", "\x80", "\x80", "\xF4", "\xBF"}},
      {Encoding::Utf8, "bytes that start nothing", {"\xF5", "\x80", "\xF8", "\xFE", "\xFF"}},
      {Encoding::Utf8, "lone continuation bytes", {"\x80", "\xBF", "a", "\x9F"}},
      {Encoding::Utf8, "cut short by ASCII", {"\xE3", "\x81", "a", "\xF0", "\x9F", "\x98", "b"}},
      {Encoding::Utf8,
       "cut short by another lead byte",
       {"\xE3", "\xE3\x81\x82", "\xC3", "\xC3\xA9"}},
      {Encoding::Utf8, "cut short by a line end", {"\xE3\x81\x82", "\xE3", "\r", "\xC2", "\n"}},
      {Encoding::Utf8, "cut short at the end", {"a", "\xF0", "\x9F", "\x98"}},
      {Encoding::Utf8, "a byte order mark inside a text", {"a", "\xEF\xBB\xBF"}},
      {Encoding::EucJp, "ASCII and two-byte characters", {"a", "\xB8\xA1", "\xA1\xA1", "\xFE\xFE"}},
      {Encoding::EucJp, "half-width katakana", {"\x8E\xA1", "\x8E\xDF", "a", "\x8E\xB1"}},
      {Encoding::EucJp,
       "0x8E before a byte that is no katakana",
       {"\x8E", "\xE0\xA1", "\x8E", "a", "\x8E", "\xA0", "\x8E"}},
      {Encoding::EucJp,
       "characters of three bytes",
       {"\x8F\xA1\xA1", "\x8F\xFE\xFE", "\x8F\xB0\xA1"}},
      {Encoding::EucJp,
       "0x8F not followed by two bytes 0xA1-0xFE",
       {"\x8F", "\xA1", "a", "\x8F", "\x8E\xA1", "\x8F", "\xFF", "\x8F", "\xA1"}},
      {Encoding::EucJp, "bytes outside every character", {"\x80", "\xA0", "\xFF", "\x8D", "\x90"}},
      {Encoding::EucJp, "a first byte alone", {"\xB8", "a", "\xB8", "\xFF", "\xB8"}},
      {Encoding::EucJp, "a run of pair bytes pairs off", {"\xA1\xA1", "\xA1\xA1", "\xA1", "b"}},
      {Encoding::EucJp,
       "a pair byte before half-width katakana",
       {"\xA1", "\x8E\xA1", "\xA1\xA1", "\xA1"}},
      {Encoding::EucJp, "three bytes, then pairs", {"\x8F\xA1\xA1", "\xA1\xA1", "\xA1"}},
      {Encoding::EucJp,
       "cut short by a line end",
       {"\xB8", "\r", "\x8F", "\xA1", "\n", "\x8E", "\r"}},
      {Encoding::ShiftJis,
       "double-byte, a lead alone, half-width katakana",
       {"\x8C\x9F", "\x81", "0", "\xB1"}},
  };
  return cases;
}

std::string Joined(const std::vector<std::string>& chars) {
  std::string text;
  for (const std::string& c : chars) text += c;
  return text;
}

// The characters of t, one step at a time.
std::vector<std::string> Walk(const std::string& t, Encoding encoding) {
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < t.size();) {
    // Each step trusts CharBytesAt to give at least one byte for any position inside t; a zero
    // would never move i and the loop would not end.
    const std::size_t n = CharBytesAt(t, i, encoding);
    chars.push_back(t.substr(i, n));
    i += n;
  }
  return chars;
}

// The pieces of one character each that cutting t to a width of 1 gives,
// with the block scanner of the encoding.
std::vector<std::string> CutToOne(const std::string& t, Encoding encoding) {
  std::vector<std::string> pieces;
  // Copies every piece into pieces as a string of its own, in the order the walker hands them
  // over.
  const auto add = [&](std::string_view piece) { pieces.emplace_back(piece); };
  // The character total is passed with the text, so that at width 1 every piece is expected to
  // hold exactly one character.
  const std::int64_t chars = CharCount(t, encoding);
  // UTF-8 and EUC-JP go through their own 64-byte block scanners, both instantiated with
  // sjis_blocks::NthBit; Shift_JIS takes the plain ForEachPiece.
  if (encoding == Encoding::Utf8)
    ForEachPieceWith<sjis_blocks::NthBit>(utf8_blocks::BlockScanner(), t, 1, chars, add);
  else if (encoding == Encoding::EucJp)
    ForEachPieceWith<sjis_blocks::NthBit>(eucjp_blocks::BlockScanner(), t, 1, chars, add);
  else
    ForEachPiece(t, 1, chars, add);
  return pieces;
}

TEST(EncodingsTest, EachCaseDividesIntoItsCharactersEveryWay) {
  for (const CharCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const std::string text = Joined(c.chars);
    EXPECT_EQ(Walk(text, c.encoding), c.chars);
    // The count must agree with the walk: the number of strings in the case, not its bytes.
    EXPECT_EQ(CharCount(text, c.encoding), static_cast<std::int64_t>(c.chars.size()));
    // Long enough for the block scanners, with the case at every place
    // around a block's edge, and ASCII after it for the bytes read ahead.
    for (std::size_t before = 0; before <= 70; ++before) {
      SCOPED_TRACE("after " + std::to_string(before) + " bytes");
      const std::string padded = std::string(before, 'x') + text + std::string(70, 'y');
      std::vector<std::string> want(before, "x");
      want.insert(want.end(), c.chars.begin(), c.chars.end());
      want.insert(want.end(), 70, "y");
      // ASSERT rather than EXPECT stops at the first failing offset, so one broken scanner gives
      // one message instead of seventy.
      ASSERT_EQ(CharCount(padded, c.encoding), static_cast<std::int64_t>(want.size()));
      ASSERT_EQ(CutToOne(padded, c.encoding), want);
      // SliceChars takes a one-based character position: after before single-byte 'x' characters,
      // the case's k-th character is at before + k + 1, so before 3 and k 0 give 4.
      for (std::size_t k = 0; k < c.chars.size(); ++k)
        ASSERT_EQ(SliceChars(padded, static_cast<std::int64_t>(before + k + 1), 1, c.encoding),
                  c.chars[k]);
    }
    // And at the very end of a long text, where nothing follows it.
    const std::string last = std::string(100, 'x') + text;
    EXPECT_EQ(CharCount(last, c.encoding), static_cast<std::int64_t>(100 + c.chars.size()));
  }
}

TEST(EncodingsTest, SearchKeyMatchesOnlyOnCharacterBoundaries) {
  // In EUC-JP "\xA1\xA1" inside "\xA1\xA1\xA1" is found only at the start;
  // in UTF-8 a key never starts inside a sequence.
  EXPECT_EQ(FindText("\xA1\xA1\xA1\xA1", "\xA1\xA1", Encoding::EucJp), 1);
  EXPECT_EQ(FindText("\xA1\xA1\xA1\xA1", "\xA1\xA1\xA1", Encoding::EucJp), 0);
  EXPECT_EQ(FindText("a\xA1\xA1\xA2", "\xA1\xA2", Encoding::EucJp), 0);
  // After "a" the bytes pair off as A1 A1 and A1 A2, so the key is the third character; in the
  // line above A1 A1 pairs first and leaves A2 alone.
  EXPECT_EQ(FindText("a\xA1\xA1\xA1\xA2", "\xA1\xA2", Encoding::EucJp), 3);
  EXPECT_EQ(FindText("\xE3\x81\x82", "\x81\x82", Encoding::Utf8), 0);
  // The lone continuation bytes after the three-byte character are one character each, so the key
  // starting at byte 3 is the second character.
  EXPECT_EQ(FindText("\xE3\x81\x82\x81\x82", "\x81\x82", Encoding::Utf8), 2);
  EXPECT_EQ(FindText("\xE6\xA4\x9C\xE7\xB4\xA2", "\xE7\xB4\xA2", Encoding::Utf8), 2);
}

// Bytes in which the hard cases are frequent, from a few chosen ones.
std::string TrickyBytes(std::mt19937& random, std::size_t size, const std::string& alphabet) {
  std::string bytes(size, '\0');
  // Draws every byte from alphabet by remainder, so bytes listed twice come up twice as often;
  // alphabet must not be empty.
  for (char& b : bytes) b = alphabet[random() % alphabet.size()];
  return bytes;
}

// The character starts of `bytes` by a scanner over its blocks, as the
// line reader walks a file: the bytes after the text are NUL.
template <typename Scanner, typename Classifier>
std::vector<bool> ScannedStarts(const std::string& bytes, Classifier classify) {
  std::string padded = bytes;
  // The 128 NUL bytes keep the scanner's 64-byte reads of the last, partial block inside the
  // string, and give it something defined to read after the text.
  padded.append(128, '\0');
  const auto* p = reinterpret_cast<const unsigned char*>(padded.data());
  Scanner scanner(classify);
  std::vector<bool> starts;
  // Blocks are fed to the one scanner in order, so whatever it carries from one block to the next
  // follows the text; the inner bound drops the bits of the padding.
  for (std::size_t block = 0; block < bytes.size(); block += 64) {
    const std::uint64_t bits = scanner.CharStarts(p + block);
    for (std::size_t i = 0; i < 64 && block + i < bytes.size(); ++i)
      starts.push_back(((bits >> i) & 1) != 0);
  }
  return starts;
}

std::vector<bool> WalkedStarts(const std::string& bytes, Encoding encoding) {
  std::vector<bool> starts(bytes.size(), false);
  // Only the positions the walk lands on are marked; bytes inside a character stay false.
  for (std::size_t i = 0; i < bytes.size(); i += CharBytesAt(bytes, i, encoding)) starts[i] = true;
  return starts;
}

template <typename Scanner, typename Named>
void ExpectEveryClassifierAsTheWalk(const std::vector<Named>& classifiers, Encoding encoding,
                                    const std::string& alphabet) {
  ASSERT_FALSE(classifiers.empty());
  // The fixed seed draws the same bytes on every run, so a failing round comes back the same.
  std::mt19937 random(4242);
  for (int round = 0; round < 400; ++round) {
    // Sizes run through 64, 127, 190, 256 and so on: 64 times 1 to 4, less 0 to 2 bytes, so texts
    // end at and just short of block edges; round 5 gives 128 − 2 = 126.
    const std::string bytes = TrickyBytes(random, 64 * (1 + round % 4) - round % 3, alphabet);
    const std::vector<bool> want = WalkedStarts(bytes, encoding);
    for (const auto& named : classifiers)
      ASSERT_EQ(ScannedStarts<Scanner>(bytes, named.classify), want)
          << named.name << " round " << round;
  }
}

TEST(EncodingsTest, EveryUtf8ClassifierFindsTheBoundariesOfAWalk) {
  ExpectEveryClassifierAsTheWalk<utf8_blocks::BlockScanner>(
      utf8_blocks::AvailableClassifiers(), Encoding::Utf8,
      std::string("\x80\x8F\x90\x9F\xA0\xBF\xC0\xC1\xC2\xDF\xE0\xE3\xED\xEE\xEF\xF0\xF3\xF4\xF5"
                  "\xFF\r\na\x7F",
                  24));
  // Bytes as Japanese text has them, where no lead byte has a second-byte
  // range of its own, but sequences still break off.
  ExpectEveryClassifierAsTheWalk<utf8_blocks::BlockScanner>(
      utf8_blocks::AvailableClassifiers(), Encoding::Utf8,
      std::string("\x80\x81\x9F\xA0\xBF\xBF\xC2\xDF\xE3\xE3\xE6\xEF\xF5\xFF\r\naa", 18));
}

TEST(EncodingsTest, EveryEucJpClassifierFindsTheBoundariesOfAWalk) {
  ExpectEveryClassifierAsTheWalk<eucjp_blocks::BlockScanner>(
      eucjp_blocks::AvailableClassifiers(), Encoding::EucJp,
      std::string("\xA1\xA1\xB8\xDF\xE0\xFE\xFF\xA0\x8E\x8E\x8F\x8F\x80\x8D\r\na", 17));
}

TEST(EncodingsTest, EveryClassifierSeesTheSameBytesAsThePortableOne) {
  std::mt19937 random(99);
  for (int round = 0; round < 200; ++round) {
    unsigned char block[64];
    // Any of the 256 byte values may turn up here, not just chosen ones, and every mask field must
    // match the portable classifier's, which serves as the reference.
    for (auto& b : block) b = static_cast<unsigned char>(random());
    const auto utf8 = utf8_blocks::ClassifyPortable(block);
    for (const auto& named : utf8_blocks::AvailableClassifiers()) {
      const auto m = named.classify(block);
      EXPECT_TRUE(m.high == utf8.high && m.cont == utf8.cont && m.upTo9F == utf8.upTo9F &&
                  m.upTo8F == utf8.upTo8F && m.lead2 == utf8.lead2 && m.lead3 == utf8.lead3 &&
                  m.lead4 == utf8.lead4 && m.e0 == utf8.e0 && m.ed == utf8.ed && m.f0 == utf8.f0 &&
                  m.f4 == utf8.f4 && m.ends == utf8.ends)
          << named.name;
    }
    const auto euc = eucjp_blocks::ClassifyPortable(block);
    for (const auto& named : eucjp_blocks::AvailableClassifiers()) {
      const auto m = named.classify(block);
      EXPECT_TRUE(m.high == euc.high && m.pair == euc.pair && m.kana == euc.kana &&
                  m.ss2 == euc.ss2 && m.ss3 == euc.ss3 && m.ends == euc.ends)
          << named.name;
    }
  }
}

TEST(EncodingsTest, PathsConvertToEachEncodingWithAQuestionMarkForWhatItLacks) {
  struct Row {
    const char* utf8;
    std::string eucJp;
    std::string wellFormed;
  };
  // Each row gives the input as UTF-8, what EUC-JP makes of it, and the well-formed UTF-8 that
  // converting to UTF-8 gives.
  const Row rows[] = {
      {"C:\\logs\\a&b.txt", "C:\\logs\\a&b.txt", "C:\\logs\\a&b.txt"},
      {"検索キー：", "\xB8\xA1\xBA\xF7\xA5\xAD\xA1\xBC\xA1\xA7", "検索キー："},
      {"ｶﾒﾗ", "\x8E\xB6\x8E\xD2\x8E\xD7", "ｶﾒﾗ"},
      // NEC's circled digit is code page 932's own, the emoji nobody's.
      {"①😀表", "??\xC9\xBD", "①😀表"},
      {"bad\xFF\xE3\x81", "bad??", "bad??"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.utf8);
    EXPECT_EQ(platform::Utf8ToEucJp(row.utf8), row.eucJp);
    EXPECT_EQ(platform::Utf8ToEncoding(row.utf8, Encoding::EucJp), row.eucJp);
    EXPECT_EQ(platform::Utf8ToEncoding(row.utf8, Encoding::Utf8), row.wellFormed);
    // Shift_JIS is held to Utf8ToCp932 rather than to fixed bytes, so the two conversions must
    // agree on every row.
    EXPECT_EQ(platform::Utf8ToEncoding(row.utf8, Encoding::ShiftJis),
              platform::Utf8ToCp932(row.utf8));
  }
}

TEST(EncodingsTest, HoldsBytesFindsAKeyAnywhereAndOnlyWhereItIs) {
  const std::string key = "\x8C\x9F\x8D\xF5\x83\x4C\x81\x5B\x81\x46";
  // Every byte of this text is the key's first byte, so a partial match begins at each position.
  std::string text(1000, '\x8C');
  EXPECT_FALSE(HoldsBytes(text, key));
  for (std::size_t at :
       {std::size_t{0}, std::size_t{15}, std::size_t{16}, std::size_t{500}, std::size_t{990}}) {
    std::string with = text;
    with.replace(at, key.size(), key);
    EXPECT_TRUE(HoldsBytes(with, key)) << at;
    // One byte short of the key at the same place is no match.
    with[at + key.size() - 1] = 'x';
    EXPECT_FALSE(HoldsBytes(with, key)) << at;
  }
  // Nine bytes of the ten-byte key: a text shorter than the key holds nothing.
  EXPECT_FALSE(HoldsBytes(key.substr(0, 9), key));
  // An empty key is found in any text.
  EXPECT_TRUE(HoldsBytes("abc", ""));
}

}  // namespace
}  // namespace tesvon::text
