/*
 * Tests the line file reader and writer that run on every platform. The reader's lines are
 * compared with bytes split by hand, covering every kind of line end, NUL bytes, long lines and
 * megabytes of blocks, and its failed opens are checked by errno. The writer is checked for CR LF
 * line ends, byte-exact round trips and file rights. It must also leave the old file and no other
 * folder entry when it fails or is dropped unclosed. Each test works in its own TempDir, and
 * FolderEntries lists that folder sorted so it can be compared with a fixed vector.
 */
#include "platform/line_file.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <vector>

#include "platform/text.h"
#include "test_files.h"

namespace tesvon::platform {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Reads every line until atEnd(); a failed open is recorded by the EXPECT, and since atEnd() is
// then true the result is empty.
std::vector<std::string> ReadLines(const std::string& path) {
  LineFileReader reader;
  EXPECT_TRUE(reader.open(path)) << path;
  std::vector<std::string> lines;
  while (!reader.atEnd()) lines.emplace_back(reader.readLine());
  return lines;
}

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives no order, so the names are sorted before any comparison.
  std::sort(names.begin(), names.end());
  return names;
}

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
    // The case's label is printed on a mismatch so the failing row can be found.
    EXPECT_EQ(ReadLines(path), c.lines) << c.what;
  }
}

TEST(LineFileReaderTest, ReportsFilesThatCannotBeRead) {
  TempDir dir;
  LineFileReader reader;
  EXPECT_FALSE(reader.open(dir.File("missing.txt")));
  EXPECT_EQ(reader.error(), ENOENT);
  EXPECT_TRUE(reader.atEnd());

  // Opening the folder itself must fail with EISDIR rather than succeed as an empty read.
  EXPECT_FALSE(reader.open(dir.path().string()));
  EXPECT_EQ(reader.error(), EISDIR);

  const std::string locked = dir.File("locked.txt");
  WriteFile(locked, "x\r\n");
  ::chmod(locked.c_str(), 0);
  if (::geteuid() != 0) {  // root reads whatever the mode says
    EXPECT_FALSE(reader.open(locked));
    EXPECT_EQ(reader.error(), EACCES);
  }
}

TEST(LineFileReaderTest, ReadsFromAPipe) {
  LineFileReader reader;
  ASSERT_TRUE(reader.open("/dev/null"));
  EXPECT_TRUE(reader.atEnd());
}

// Lines and their character counts by the plain rules, for comparison with
// the reader's block-wise work.
std::vector<std::pair<std::string, std::int64_t>> SplitByHand(const std::string& bytes) {
  std::vector<std::pair<std::string, std::int64_t>> lines;
  std::size_t start = 0;
  // i runs one past the end so a last line without a line end is still emitted.
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') continue;
    // Bytes that end right after a line end (start == size) add no empty last line: "a\r\n" gives
    // only "a".
    if (i == bytes.size() && start == bytes.size()) break;
    const std::string line = bytes.substr(start, i - start);
    std::int64_t chars = 0;
    // Characters are counted by stepping with CharBytesAt, so a character of several bytes counts
    // once.
    for (std::size_t j = 0; j < line.size(); j += CharBytesAt(line, j)) ++chars;
    lines.emplace_back(line, chars);
    // A CR directly followed by LF is one line end, so the LF is skipped. "a\r\nb" gives "a", "b",
    // while "\n\r" gives "", "" because LF then CR are two ends.
    if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
    start = i + 1;
  }
  return lines;
}

std::vector<std::pair<std::string, std::int64_t>> ReadCounted(LineFileReader& reader) {
  std::vector<std::pair<std::string, std::int64_t>> lines;
  while (!reader.atEnd()) {
    std::string line(reader.readLine());
    // lastLineChars() is read right after readLine(), so each count belongs to the line just read.
    lines.emplace_back(std::move(line), reader.lastLineChars());
  }
  return lines;
}

TEST(LineFileReaderTest, LargeFileIsSplitAndCountedAcrossBlocks) {
  // Several megabytes of line ends, double-byte characters and CR LF pairs
  // that straddle the scan's 64-byte blocks everywhere.
  std::mt19937 random(99);
  const std::string pieces[] = {"\r\n", "\n", "\r", "\x82\xA0", "\x95\x5C", "\x81",
                                "abc", "\xFF", std::string(61, 'x'), "\x88\x9F\x82"};
  std::string bytes;
  while (bytes.size() < (5u << 20)) bytes += pieces[random() % std::size(pieces)];
  // Both edges are multiples of 64, so the CR at edge - 1 and the LF at edge lie on either side of
  // a block boundary.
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
  // EXPECT_TRUE on == keeps a failure from printing megabytes of lines, which EXPECT_EQ would
  // print.
  EXPECT_TRUE(ReadCounted(reader) == SplitByHand(bytes));
  // Reaching the end leaves error() at 0, so the end of the file is not taken for a read failure.
  EXPECT_EQ(reader.error(), 0);
}

TEST(LineFileRoundTripTest, EveryByteComesBackUnchanged) {
  // Bytes code page 932 cannot decode, codes it maps twice to one Unicode
  // character (0xED40 and 0xFA5C, 0x8754 and 0xFA4A), a lead byte at a line
  // end, a trail byte that looks like "\" and every byte value but CR/LF.
  std::string input =
      "\x80\xA0\xFD\xFE\xFF\r\n"
      "\xED\x40\xFA\x5C\x87\x54\xFA\x4A\r\n"
      "abc\x82\r\n"
      "\x95\x5C\\\r\n";
  // Every byte value except CR and LF on one line, so any byte the reader or writer altered would
  // show.
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n') input += static_cast<char>(b);
  input += "\r\n";

  TempDir dir;
  WriteFile(dir.File("in.txt"), input);
  LineFileWriter writer;
  ASSERT_TRUE(writer.create(dir.File("out.txt")));
  // Each input line ends in CR LF and the writer adds CR LF after each line, so the output must
  // match the input byte for byte.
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
  // A line that holds CR LF is written as given, neither split nor changed.
  writer.writeLine("in\r\nside");
  ASSERT_TRUE(writer.close());
  EXPECT_EQ(ReadFile(path), "one\r\ntwo+\r\n\r\nin\r\nside\r\n");
  // Only page.htm remains, so nothing the writer made while writing is left after close().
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
  // 5000 short lines come before a 3 MiB line, so the order of small and large writes is checked.
  writer.writeLine(big);
  expected += big + "\r\n";
  ASSERT_TRUE(writer.close());
  EXPECT_TRUE(ReadFile(path) == expected);
}

TEST(LineFileWriterTest, NewFileGetsUsualRightsAndOldFileKeepsItsOwn) {
  TempDir dir;
  // The umask is fixed at 022 so the rights of a new file are known in advance: 0644.
  const mode_t old = ::umask(022);
  LineFileWriter writer;
  ASSERT_TRUE(writer.create(dir.File("new.R")));
  ASSERT_TRUE(writer.close());
  struct stat st {};
  ASSERT_EQ(::stat(dir.File("new.R").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  WriteFile(dir.File("kept.R"), "x");
  ::chmod(dir.File("kept.R").c_str(), 0600);
  // The existing file's 0600 survives replacement instead of becoming 0644.
  ASSERT_TRUE(writer.create(dir.File("kept.R")));
  ASSERT_TRUE(writer.close());
  ASSERT_EQ(::stat(dir.File("kept.R").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ::umask(old);
}

TEST(LineFileWriterTest, FailureLeavesTheOldFileAndNoTrace) {
  TempDir dir;
  // A folder where the file should go: the rename at the end fails.
  std::filesystem::create_directory(dir.path() / "page.htm");
  LineFileWriter writer;
  // create() succeeds even though the name is a folder; the failure shows only at close().
  ASSERT_TRUE(writer.create(dir.File("page.htm")));
  writer.writeLine("text");
  EXPECT_FALSE(writer.close());
  EXPECT_EQ(writer.error(), EISDIR);
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.htm"});

  // A folder that does not exist: nothing can be created.
  EXPECT_FALSE(writer.create(dir.File("absent/page.htm")));
  EXPECT_EQ(writer.error(), ENOENT);

  // A write that fails midway, as on a full disk: a file size limit makes
  // write() fail with EFBIG even for root.
  const std::string path = dir.File("kept.R");
  WriteFile(path, "old\r\n");
  ASSERT_TRUE(writer.create(path));
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // SIGXFSZ is ignored so going past the limit fails the write with EFBIG instead of ending the
  // test process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // 100000 lines of 24 bytes with CR LF, about 2.4 MB, far exceed the 4096-byte limit.
  for (int i = 0; i < 100000; ++i) writer.writeLine("a line of the new file");
  const bool closed = writer.close();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(closed);
  EXPECT_EQ(writer.error(), EFBIG);
  EXPECT_EQ(ReadFile(path), "old\r\n");
  EXPECT_EQ(FolderEntries(dir.path()),
            (std::vector<std::string>{"kept.R", "page.htm"}));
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
  // Dropping the writer without close() leaves the old content, and no other entry stays in the
  // folder.
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.htm"});
}

}  // namespace
}  // namespace tesvon::platform
