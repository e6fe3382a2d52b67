#include "platform/line_file_writer.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <filesystem>
#include <string>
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

}  // namespace
}  // namespace tesvon::platform
