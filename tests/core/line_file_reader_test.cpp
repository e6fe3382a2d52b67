#include "platform/line_file_reader.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages.h"
#include "platform/text.h"
#include "tests/test_files.h"

namespace tesvon::platform {
namespace {

using testing::ReadLines;
using testing::TempDir;
using testing::WriteFile;

TEST(LineFileReaderTest, SplitsOnEveryKindOfLineEnd) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"empty file", "", {}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"no line end after the last line", "a\r\nb", {"a", "b"}},
      {"LF only", "a\nb\n", {"a", "b"}},
      {"CR only", "a\rb\r", {"a", "b"}},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"a lone line end", "\r\n", {""}},
      {"LF then CR are two ends", "\n\r", {"", ""}},
      {"CR before CR LF", "a\r\r\nb", {"a", "", "b"}},
      {"NUL bytes stay", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
      {"long line", std::string(100000, 'x') + "\r\ny", {std::string(100000, 'x'), "y"}},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.File("log.txt");
    WriteFile(path, c.bytes);
    EXPECT_EQ(ReadLines(path), c.lines) << c.what;
  }
}

TEST(LineFileReaderTest, ReportsFilesThatCannotBeRead) {
  TempDir dir;
  LineFileReader reader;
  EXPECT_FALSE(reader.open(dir.File("missing.txt")));
  EXPECT_EQ(reader.error(), ENOENT);
  EXPECT_TRUE(reader.atEnd());

  EXPECT_FALSE(reader.open(dir.path().string()));
  EXPECT_EQ(reader.error(), EISDIR);
}

// Lines and their character counts by the plain rules, for comparison with
// the reader's block-wise work.
std::vector<std::pair<std::string, std::int64_t>> SplitByHand(const std::string& bytes) {
  std::vector<std::pair<std::string, std::int64_t>> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') continue;
    if (i == bytes.size() && start == bytes.size()) break;
    const std::string line = bytes.substr(start, i - start);
    std::int64_t chars = 0;
    for (std::size_t j = 0; j < line.size(); j += CharBytesAt(line, j)) ++chars;
    lines.emplace_back(line, chars);
    if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

std::vector<std::pair<std::string, std::int64_t>> ReadCounted(LineFileReader& reader) {
  std::vector<std::pair<std::string, std::int64_t>> lines;
  while (!reader.atEnd()) {
    std::string line(reader.readLine());
    lines.emplace_back(std::move(line), reader.lastLineChars());
  }
  return lines;
}

TEST(LineFileReaderTest, LargeFileIsSplitAndCountedAcrossBlocks) {
  // Several megabytes of line ends, double-byte characters and CR LF pairs
  // that straddle the scan's 64-byte blocks everywhere. Over 8 MiB, so that
  // a machine with two cores reads it in two halves, which meet at 4 MiB,
  // inside a CR LF.
  std::mt19937 random(99);
  const std::string pieces[] = {"\r\n", "\n",  "\r",   "\x82\xA0",           "\x95\x5C",
                                "\x81", "abc", "\xFF", std::string(61, 'x'), "\x88\x9F\x82"};
  std::string bytes;
  while (bytes.size() < (9u << 20) + 12345) bytes += pieces[random() % std::size(pieces)];
  for (const std::size_t edge : {std::size_t{2} << 20, std::size_t{4} << 20}) {
    bytes[edge - 1] = '\r';
    bytes[edge] = '\n';
    bytes[edge + 64] = '\x82';  // a lead byte whose trail byte opens a block
    bytes[edge + 65] = '\xA0';
  }
  TempDir dir;
  WriteFile(dir.File("big.log"), bytes);
  LineFileReader reader;
  ASSERT_TRUE(reader.open(dir.File("big.log")));
  EXPECT_TRUE(ReadCounted(reader) == SplitByHand(bytes));
  EXPECT_EQ(reader.error(), 0);
}

}  // namespace
}  // namespace tesvon::platform
