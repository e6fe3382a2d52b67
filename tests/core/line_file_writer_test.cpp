#include "platform/line_file_writer.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/line_file_reader.h"
#include "tests/test_files.h"

namespace tesvon::platform {
namespace {

using testing::FileExists;
using testing::FolderEntries;
using testing::ReadFile;
using testing::ReadLines;
using testing::TempDir;
using testing::WriteFile;

TEST(LineFileRoundTripTest, EveryByteComesBackUnchanged) {
  // Bytes code page 932 cannot decode, codes it maps twice to one Unicode
  // character (0xED40 and 0xFA5C, 0x8754 and 0xFA4A), a lead byte at a line
  // end, a trail byte that looks like "\" and every byte value but CR/LF.
  std::string input =
      "\x80\xA0\xFD\xFE\xFF\r\n"
      "\xED\x40\xFA\x5C\x87\x54\xFA\x4A\r\n"
      "abc\x82\r\n"
      "\x95\x5C\\\r\n";
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') input += static_cast<char>(b);
  input += "\r\n";

  TempDir dir;
  WriteFile(dir.File("in.txt"), input);
  LineFileWriter writer;
  ASSERT_TRUE(writer.create(dir.File("out.txt")));
  for (const auto& line : ReadLines(dir.File("in.txt"))) writer.writeLine(line);
  ASSERT_TRUE(writer.close());
  EXPECT_EQ(ReadFile(dir.File("out.txt")), input);
}

TEST(LineFileWriterTest, WritesLinesWithCrLfAndReplacesTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("page.htm");
  WriteFile(path, "old content that is longer than the new one\r\n");
  LineFileWriter writer;
  ASSERT_TRUE(writer.create(path));
  writer.writeLine("one");
  writer.write("two");
  writer.write("+");
  writer.endLine();
  writer.writeLine("");
  writer.writeLine("in\r\nside");
  ASSERT_TRUE(writer.close());
  EXPECT_EQ(ReadFile(path), "one\r\ntwo+\r\n\r\nin\r\nside\r\n");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.htm"});
}

TEST(LineFileWriterTest, LargeOutputPassesThroughTheBuffer) {
  TempDir dir;
  const std::string path = dir.File("big.R");
  const std::string big(3 << 20, 'z');
  std::string expected;
  LineFileWriter writer;
  ASSERT_TRUE(writer.create(path));
  for (int i = 0; i < 5000; ++i) {
    writer.writeLine("line " + std::to_string(i));
    expected += "line " + std::to_string(i) + "\r\n";
  }
  writer.writeLine(big);
  expected += big + "\r\n";
  ASSERT_TRUE(writer.close());
  EXPECT_TRUE(ReadFile(path) == expected);
}

TEST(LineFileWriterTest, FailureLeavesTheOldFileAndNoTrace) {
  TempDir dir;
  // A folder where the file should go: the rename at the end fails.
  std::filesystem::create_directory(dir.path() / "page.htm");
  LineFileWriter writer;
  ASSERT_TRUE(writer.create(dir.File("page.htm")));
  writer.writeLine("text");
  EXPECT_FALSE(writer.close());
  EXPECT_EQ(writer.error(), EISDIR);
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.htm"});

  // A folder that does not exist: nothing can be created.
  EXPECT_FALSE(writer.create(dir.File("absent/page.htm")));
  EXPECT_EQ(writer.error(), ENOENT);

  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.htm"});
}

TEST(LineFileWriterTest, AbandonedWriterLeavesNothing) {
  TempDir dir;
  const std::string path = dir.File("page.htm");
  WriteFile(path, "old");
  {
    LineFileWriter writer;
    ASSERT_TRUE(writer.create(path));
    writer.writeLine("half a page");
  }
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.htm"});
}

TEST(LineFileWriterTest, AnOutputWithTheLongestNameTheSystemTakesIsReplaced) {
  // The temporary file's name holds the output's and more, so it must be
  // shortened to fit; here the output's name is 253 bytes, near the 255 a
  // Linux file system takes (under Wine too, whose files land on one), in
  // characters of three UTF-8 bytes.
  constexpr int kCharacters = 83;
  std::string name;
  for (int i = 0; i < kCharacters; ++i) name += "頁";
  name += ".htm";
  TempDir dir;
  const std::string path = dir.File(name);
  WriteFile(path, "old");
  // Shortened on a character's boundary: still the output's own start.
  std::string start = ".";
  start.append(name, 0, 3 * 60);
  for (const std::string page : {"first\r\n", "second\r\n"}) {
    LineFileWriter writer;
    ASSERT_TRUE(writer.create(path)) << writer.error();
    writer.write(page);
    const std::vector<std::string> entries = FolderEntries(dir.path());
    ASSERT_EQ(entries.size(), 2u);
    const std::string& temp = entries[0] == name ? entries[1] : entries[0];
    EXPECT_TRUE(temp.starts_with(start)) << temp;
    EXPECT_NE(temp.find(".tesvon-"), std::string::npos) << temp;
    ASSERT_TRUE(writer.close()) << writer.error();
    EXPECT_EQ(ReadFile(path), page);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{name});
  }
}

}  // namespace
}  // namespace tesvon::platform

namespace tesvon::platform {
namespace {

using testing::FolderEntries;
using testing::ReadFile;
using testing::TempDir;

// Bytes that show where they came from: `mark` followed by a counter, over
// more than one buffer's worth.
std::string Stretch(char mark, std::size_t size) {
  std::string bytes;
  while (bytes.size() < size) bytes += mark + std::to_string(bytes.size()) + ";";
  bytes.resize(size);
  return bytes;
}

TEST(LineFileWriterTest, APartWrittenAtOnceOnAnotherThreadLandsInItsPlace) {
  TempDir dir;
  const std::string head = Stretch('h', 1000);
  const std::string first = Stretch('f', 3'000'001);
  const std::string second = Stretch('s', 2'500'003);
  LineFileWriter whole;
  ASSERT_TRUE(whole.create(dir.File("out.txt")));
  whole.write(head);
  LineFileWriter part;
  ASSERT_TRUE(part.startPart(whole, head.size() + first.size()));
  // Small writes on both sides, so that both buffers fill and flush often.
  std::thread other([&] {
    for (std::size_t i = 0; i < second.size(); i += 777) part.write(second.substr(i, 777));
  });
  for (std::size_t i = 0; i < first.size(); i += 1000) whole.write(first.substr(i, 1000));
  other.join();
  EXPECT_EQ(whole.size(), head.size() + first.size());
  ASSERT_TRUE(whole.adopt(part));
  EXPECT_EQ(whole.size(), head.size() + first.size() + second.size());
  whole.writeLine("end");
  ASSERT_TRUE(whole.close());
  EXPECT_TRUE(ReadFile(dir.File("out.txt")) == head + first + second + "end\r\n");
  // The part had no file of its own.
  EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"out.txt"}));
}

TEST(LineFileWriterTest, LastingBytesLandInOrderAmongCopiedOnes) {
  // Lasting stretches of every size around the point where they stop being
  // copied, one larger than the buffer, more of them than one gathered
  // write takes and more bytes than wait for one, between copied writes.
  const std::string source = Stretch('L', 3 << 20);
  const std::size_t sizes[] = {0, 1, 4095, 4096, 4097, 70'000, 2 << 20};
  std::mt19937 random(7);
  TempDir dir;
  LineFileWriter writer;
  ASSERT_TRUE(writer.create(dir.File("out.R")));
  std::string expected;
  for (int i = 0; i < 2500; ++i) {
    const std::size_t size = i % 100 == 99 ? sizes[6] : sizes[random() % 6];
    const std::size_t at = random() % (source.size() - size + 1);
    writer.writeLasting(std::string_view(source).substr(at, size));
    expected += source.substr(at, size);
    if (random() % 3 == 0) {
      writer.endLine();
      expected += "\r\n";
    }
    if (random() % 5 == 0) {
      writer.write(std::to_string(i));
      expected += std::to_string(i);
    }
    ASSERT_EQ(writer.size(), expected.size()) << i;
  }
  ASSERT_TRUE(writer.close());
  EXPECT_TRUE(ReadFile(dir.File("out.R")) == expected);

  // In a part, and cut back into what is still waiting.
  LineFileWriter whole;
  ASSERT_TRUE(whole.create(dir.File("out.htm")));
  whole.write("head");
  whole.writeLasting(std::string_view(source).substr(0, 10'000));
  LineFileWriter part;
  ASSERT_TRUE(part.startPart(whole, 4 + 10'000));
  part.writeLasting(std::string_view(source).substr(20'000, 9'000));
  part.write("|");
  ASSERT_TRUE(whole.adopt(part));
  whole.writeLasting(std::string_view(source).substr(40'000, 8'000));
  whole.cutBackTo(4 + 10'000 + 9'001 + 100);
  whole.write("end");
  ASSERT_TRUE(whole.close());
  EXPECT_TRUE(ReadFile(dir.File("out.htm")) == "head" + source.substr(0, 10'000) +
                                                   source.substr(20'000, 9'000) + "|" +
                                                   source.substr(40'000, 100) + "end");
}

TEST(LineFileWriterTest, APartOutOfPlaceIsRefusedAndLeavesNothingBehind) {
  TempDir dir;
  const std::string path = dir.File("out.txt");
  // The whole ends at 7: parts that start inside it or after it.
  for (const std::uint64_t offset :
       {std::uint64_t{5}, std::uint64_t{6}, std::uint64_t{8}, std::uint64_t{100}}) {
    SCOPED_TRACE(offset);
    LineFileWriter whole;
    ASSERT_TRUE(whole.create(path));
    whole.write("abcd");
    LineFileWriter part;
    ASSERT_TRUE(part.startPart(whole, offset));
    part.write(Stretch('p', 2'000'000));
    whole.write("efg");
    EXPECT_FALSE(whole.adopt(part));
    // Written again from the start of the part's stretch, as a page does.
    whole.cutBackTo(4);
    whole.write("xy");
    ASSERT_TRUE(whole.close());
    EXPECT_EQ(ReadFile(path), "abcdxy");
  }
  // A part of no open file is refused.
  LineFileWriter closed;
  LineFileWriter part;
  EXPECT_FALSE(part.startPart(closed, 0));
}

}  // namespace
}  // namespace tesvon::platform
