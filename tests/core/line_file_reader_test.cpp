#include "platform/line_file_reader.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_start.h"
#include "tests/test_files.h"
#include "text/text.h"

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
  EXPECT_FALSE(reader.Open(dir.File("missing.txt")));
  EXPECT_EQ(reader.Error(), ENOENT);
  EXPECT_TRUE(reader.AtEnd());

  EXPECT_FALSE(reader.Open(dir.path().string()));
  EXPECT_EQ(reader.Error(), EISDIR);
}

// The folder scan's look at a file before it is read: any stretch of it,
// cut short at its end, and nothing at all of what cannot be read.
TEST(FileStartTest, ReadsTheStretchAskedForAndNoMore) {
  TempDir dir;
  const std::string path = dir.File("日本語.log");
  WriteFile(path, std::string("ab\0cdef", 7));
  struct Case {
    std::uint64_t offset;
    std::size_t size;
    std::string bytes;
  };
  for (const Case& c : {Case{0, 3, std::string("ab\0", 3)}, Case{2, 100, std::string("\0cdef", 5)},
                        Case{6, 4, "f"}, Case{7, 4, ""}, Case{50, 4, ""}, Case{0, 0, ""}}) {
    SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.size));
    const auto bytes = ReadFileBytes(path, c.offset, c.size);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, c.bytes);
  }
  EXPECT_EQ(RegularFileSize(path), std::optional<std::uint64_t>(7));
  for (const std::string& unreadable : {dir.File("missing.log"), dir.path().string()}) {
    EXPECT_FALSE(ReadFileBytes(unreadable, 0, 4)) << unreadable;
    EXPECT_FALSE(RegularFileSize(unreadable)) << unreadable;
  }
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
    for (std::size_t j = 0; j < line.size(); j += text::CharBytesAt(line, j)) ++chars;
    lines.emplace_back(line, chars);
    if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

std::vector<std::pair<std::string, std::int64_t>> ReadCounted(LineFileReader& reader) {
  std::vector<std::pair<std::string, std::int64_t>> lines;
  while (!reader.AtEnd()) {
    std::string line(reader.ReadLine());
    lines.emplace_back(std::move(line), reader.LastLineChars());
  }
  return lines;
}

std::vector<std::pair<std::string, std::int64_t>> ReadAllCounted(LineFileReader& reader) {
  std::vector<std::pair<std::string, std::int64_t>> lines;
  reader.ReadAllLines([&](std::string_view line, std::int64_t chars) {
    lines.emplace_back(std::string(line), chars);
  });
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
  ASSERT_TRUE(reader.Open(dir.File("big.log")));
  const auto byHand = SplitByHand(bytes);
  EXPECT_TRUE(ReadCounted(reader) == byHand);
  EXPECT_EQ(reader.Error(), 0);

  ASSERT_TRUE(reader.Open(dir.File("big.log")));
  EXPECT_TRUE(ReadAllCounted(reader) == byHand);
  EXPECT_TRUE(reader.AtEnd());
}

TEST(LineFileReaderTest, EveryPartIsReadLineByLineAndAllAtOnceAlike) {
  // Line ends of every kind at and around the 64-byte block edges, a CR LF
  // across an edge, double-byte characters across edges and a last line
  // with no line end. Every line end starts a part, and each part ends at
  // each later line end or at the end of the file.
  std::string bytes;
  bytes += std::string(62, 'a') + "\r\n";  // CR LF ends block 0
  bytes += std::string(63, 'b') + "\r\n";  // CR LF across an edge
  bytes += "\x82\xA0";
  bytes += std::string(60, 'c');
  bytes += "\x82\xA0\n\r\r\n\n";      // a lead byte last in a block
  bytes += std::string(130, '\x95');  // a run of lead bytes over two edges
  bytes += '\r';
  bytes += std::string(64, 'd');
  bytes += "\n\x88\x9F tail without a line end";
  TempDir dir;
  WriteFile(dir.File("edges.log"), bytes);
  LineFileReader whole;
  ASSERT_TRUE(whole.Open(dir.File("edges.log")));
  const auto buffer = whole.Buffer();

  std::vector<std::size_t> starts = {0};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    if (bytes[i] == '\r' || bytes[i] == '\n') starts.push_back(i + 1);
  }
  for (std::size_t a = 0; a < starts.size(); ++a) {
    for (std::size_t b = a; b < starts.size(); ++b) {
      const std::size_t begin = starts[a];
      const std::size_t end = b + 1 < starts.size() ? starts[b + 1] : bytes.size();
      const auto byHand = SplitByHand(bytes.substr(begin, end - begin));
      LineFileReader reader;
      reader.OpenPart(buffer, begin, end);
      EXPECT_TRUE(ReadCounted(reader) == byHand) << begin << "-" << end;
      reader.OpenPart(buffer, begin, end);
      EXPECT_TRUE(ReadAllCounted(reader) == byHand) << begin << "-" << end;
      EXPECT_TRUE(reader.AtEnd());
    }
  }
}

}  // namespace
}  // namespace tesvon::platform
