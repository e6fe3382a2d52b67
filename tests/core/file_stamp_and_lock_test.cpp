#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_stamp.h"
#include "tests/test_files.h"

namespace tesvon::platform {
namespace {

namespace fs = std::filesystem;
using testing::FsPath;
using testing::NotRegularFiles;
using testing::TempDir;
using testing::WriteFile;

// A whole second, as every system and std::filesystem can set it exactly:
// 2020-01-02 03:04:05 UTC.
constexpr std::int64_t OldSeconds = 1'577'934'245;
constexpr std::int64_t OldNanoseconds = OldSeconds * 1'000'000'000;

void SetOldTime(const std::string& path) {
  const std::chrono::sys_seconds old{std::chrono::seconds{OldSeconds}};
  fs::last_write_time(FsPath(path), std::chrono::file_clock::from_sys(old));
}

// Whether the file system keeps a change time of its own: FAT does not, and
// gives nothing or the write time in its place. Asked of a stamp taken after
// the write time was set back to 2020, which a kept change time is after.
bool KeepsChangeTime(const FileStamp& stamp) {
#ifdef _WIN32
  return stamp.changed > stamp.modified;
#else
  // ctime is POSIX's own and always kept.
  (void)stamp;
  return true;
#endif
}

// Writes a file beside until the file system's clock, which may move in
// ticks of milliseconds, has passed `time`: a file written after that is
// given a later time than one written at `time`.
bool LetFileClockPass(const TempDir& dir, std::int64_t time) {
  const std::string probe = dir.File("clock probe");
  for (int tries = 0; tries < 1'000'000; ++tries) {
    WriteFile(probe, "x");
    const auto stamp = StampOf(probe);
    if (!stamp) return false;
    if (stamp->modified > time) return true;
  }
  return false;
}

TEST(FileStampTest, TheSizeAndTimesTheFileHas) {
  TempDir dir("tesvon 印 スタンプ");
  const std::string path = dir.File("過去ログ 001.dat");
  const std::string bytes = "１行目\r\n二行目\r\n";
  WriteFile(path, bytes);
  SetOldTime(path);
  const auto stamp = StampOf(path);
  ASSERT_TRUE(stamp.has_value());
  EXPECT_EQ(stamp->size, bytes.size());
  // Counted from 1970 in nanoseconds, whatever the system counts from.
  EXPECT_EQ(stamp->modified, OldNanoseconds);
  // Setting the write time was a change made now, not in 2020.
  if (KeepsChangeTime(*stamp)) {
    EXPECT_GT(stamp->changed, OldNanoseconds);
  }

  // An empty file is a file too.
  WriteFile(dir.File("空.dat"), "");
  const auto empty = StampOf(dir.File("空.dat"));
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->size, 0u);

  // A link is followed to its file.
  std::error_code error;
  fs::create_symlink(FsPath(path), FsPath(dir.File("リンク.dat")), error);
  if (!error) {
    EXPECT_EQ(StampOf(dir.File("リンク.dat")), stamp);
  }
}

TEST(FileStampTest, ARewriteShowsEvenWithTheSizeAndWriteTimePutBack) {
  TempDir dir("tesvon 印 スタンプ");
  const std::string path = dir.File("過去ログ.dat");
  WriteFile(path, "あいう");
  SetOldTime(path);
  const auto before = StampOf(path);
  ASSERT_TRUE(before.has_value());

  // Longer content.
  WriteFile(path, "あいうえ");
  const auto longer = StampOf(path);
  ASSERT_TRUE(longer.has_value());
  EXPECT_NE(longer->size, before->size);
  EXPECT_NE(*longer, *before);

  // Content of the same size, written when the clock has moved on.
  ASSERT_TRUE(LetFileClockPass(dir, before->changed));
  WriteFile(path, "かきく");
  const auto rewritten = StampOf(path);
  ASSERT_TRUE(rewritten.has_value());
  EXPECT_EQ(rewritten->size, before->size);
  EXPECT_GT(rewritten->modified, before->modified);

  // And its write time put back as a copy keeping times would: only the
  // change time still tells.
  SetOldTime(path);
  const auto putBack = StampOf(path);
  ASSERT_TRUE(putBack.has_value());
  EXPECT_EQ(putBack->size, before->size);
  EXPECT_EQ(putBack->modified, before->modified);
  if (!KeepsChangeTime(*putBack)) GTEST_SKIP() << "the file system keeps no change time";
  EXPECT_GT(putBack->changed, before->changed);
  EXPECT_NE(*putBack, *before);
}

TEST(FileStampTest, NothingForWhatIsNoRegularFile) {
  TempDir dir("tesvon 印 スタンプ");
  fs::create_directory(FsPath(dir.File("フォルダ")));
  std::vector<std::string> paths = {
      dir.File("フォルダ"),
      dir.File("."),
      dir.File("無い.dat"),
      dir.File("無いフォルダ/過去ログ.dat"),
      "",
  };
  for (const std::string& other : NotRegularFiles(dir)) paths.push_back(other);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(StampOf(path), std::nullopt);
  }
}

}  // namespace
}  // namespace tesvon::platform
