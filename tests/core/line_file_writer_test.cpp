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
  ASSERT_TRUE(writer.Create(dir.File("out.txt")));
  for (const auto& line : ReadLines(dir.File("in.txt"))) writer.WriteLine(line);
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(ReadFile(dir.File("out.txt")), input);
}

TEST(LineFileWriterTest, WritesLinesWithCrLfAndReplacesTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("page.htm");
  WriteFile(path, "old content that is longer than the new one\r\n");
  LineFileWriter writer;
  ASSERT_TRUE(writer.Create(path));
  writer.WriteLine("one");
  writer.Write("two");
  writer.Write("+");
  writer.EndLine();
  writer.WriteLine("");
  writer.WriteLine("in\r\nside");
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(ReadFile(path), "one\r\ntwo+\r\n\r\nin\r\nside\r\n");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.htm"});
}

TEST(LineFileWriterTest, LargeOutputPassesThroughTheBuffer) {
  TempDir dir;
  const std::string path = dir.File("big.R");
  const std::string big(3 << 20, 'z');
  std::string expected;
  LineFileWriter writer;
  ASSERT_TRUE(writer.Create(path));
  for (int i = 0; i < 5000; ++i) {
    writer.WriteLine("line " + std::to_string(i));
    expected += "line " + std::to_string(i) + "\r\n";
  }
  writer.WriteLine(big);
  expected += big + "\r\n";
  ASSERT_TRUE(writer.Close());
  EXPECT_TRUE(ReadFile(path) == expected);
}

TEST(LineFileWriterTest, FailureLeavesTheOldFileAndNoTrace) {
  TempDir dir;
  // A folder where the file should go: the rename at the end fails.
  std::filesystem::create_directory(dir.path() / "page.htm");
  LineFileWriter writer;
  ASSERT_TRUE(writer.Create(dir.File("page.htm")));
  writer.WriteLine("text");
  EXPECT_FALSE(writer.Close());
  EXPECT_EQ(writer.Error(), EISDIR);
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.htm"});

  // A folder that does not exist: nothing can be created.
  EXPECT_FALSE(writer.Create(dir.File("absent/page.htm")));
  EXPECT_EQ(writer.Error(), ENOENT);

  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.htm"});
}

TEST(LineFileWriterTest, AbandonedWriterLeavesNothing) {
  TempDir dir;
  const std::string path = dir.File("page.htm");
  WriteFile(path, "old");
  {
    LineFileWriter writer;
    ASSERT_TRUE(writer.Create(path));
    writer.WriteLine("half a page");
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
    ASSERT_TRUE(writer.Create(path)) << writer.Error();
    writer.Write(page);
    const std::vector<std::string> entries = FolderEntries(dir.path());
    ASSERT_EQ(entries.size(), 2u);
    const std::string& temp = entries[0] == name ? entries[1] : entries[0];
    EXPECT_TRUE(temp.starts_with(start)) << temp;
    EXPECT_NE(temp.find(".tesvon-"), std::string::npos) << temp;
    ASSERT_TRUE(writer.Close()) << writer.Error();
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
  ASSERT_TRUE(whole.Create(dir.File("out.txt")));
  whole.Write(head);
  LineFileWriter part;
  ASSERT_TRUE(part.StartPart(whole, head.size() + first.size()));
  // Small writes on both sides, so that both buffers fill and flush often.
  std::thread other([&] {
    for (std::size_t i = 0; i < second.size(); i += 777) part.Write(second.substr(i, 777));
  });
  for (std::size_t i = 0; i < first.size(); i += 1000) whole.Write(first.substr(i, 1000));
  other.join();
  EXPECT_EQ(whole.Size(), head.size() + first.size());
  ASSERT_TRUE(whole.Adopt(part));
  EXPECT_EQ(whole.Size(), head.size() + first.size() + second.size());
  whole.WriteLine("end");
  ASSERT_TRUE(whole.Close());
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
  ASSERT_TRUE(writer.Create(dir.File("out.R")));
  std::string expected;
  for (int i = 0; i < 2500; ++i) {
    const std::size_t size = i % 100 == 99 ? sizes[6] : sizes[random() % 6];
    const std::size_t at = random() % (source.size() - size + 1);
    writer.WriteLasting(std::string_view(source).substr(at, size));
    expected += source.substr(at, size);
    if (random() % 3 == 0) {
      writer.EndLine();
      expected += "\r\n";
    }
    if (random() % 5 == 0) {
      writer.Write(std::to_string(i));
      expected += std::to_string(i);
    }
    ASSERT_EQ(writer.Size(), expected.size()) << i;
  }
  ASSERT_TRUE(writer.Close());
  EXPECT_TRUE(ReadFile(dir.File("out.R")) == expected);

  // In a part, and cut back into what is still waiting.
  LineFileWriter whole;
  ASSERT_TRUE(whole.Create(dir.File("out.htm")));
  whole.Write("head");
  whole.WriteLasting(std::string_view(source).substr(0, 10'000));
  LineFileWriter part;
  ASSERT_TRUE(part.StartPart(whole, 4 + 10'000));
  part.WriteLasting(std::string_view(source).substr(20'000, 9'000));
  part.Write("|");
  ASSERT_TRUE(whole.Adopt(part));
  whole.WriteLasting(std::string_view(source).substr(40'000, 8'000));
  whole.CutBackTo(4 + 10'000 + 9'001 + 100);
  whole.Write("end");
  ASSERT_TRUE(whole.Close());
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
    ASSERT_TRUE(whole.Create(path));
    whole.Write("abcd");
    LineFileWriter part;
    ASSERT_TRUE(part.StartPart(whole, offset));
    part.Write(Stretch('p', 2'000'000));
    whole.Write("efg");
    EXPECT_FALSE(whole.Adopt(part));
    // Written again from the start of the part's stretch, as a page does.
    whole.CutBackTo(4);
    whole.Write("xy");
    ASSERT_TRUE(whole.Close());
    EXPECT_EQ(ReadFile(path), "abcdxy");
  }
  // A part of no open file is refused.
  LineFileWriter closed;
  LineFileWriter part;
  EXPECT_FALSE(part.StartPart(closed, 0));
}

}  // namespace
}  // namespace tesvon::platform
