#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_errors.h"
#include "platform/file_lock.h"
#include "platform/file_stamp.h"
#include "tests/test_files.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace tesvon::platform {
namespace {

namespace fs = std::filesystem;
using testing::FileExists;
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

TEST(FileLockTest, OneHolderAtATimeAndTheFileStays) {
  TempDir dir("tesvon 錠 ロック");
  const std::string path = dir.File("書庫.lock");
  auto first = std::make_unique<FileLock>();
  EXPECT_FALSE(first->Held());
  ASSERT_EQ(first->TryLock(path), 0);
  EXPECT_TRUE(first->Held());
  EXPECT_TRUE(FileExists(path));
  // Taking it again lets the earlier hold go instead of meeting it.
  ASSERT_EQ(first->TryLock(path), 0);

  // Another holder in this very process is refused as one in another would be.
  FileLock second;
  EXPECT_EQ(second.TryLock(path), LockBusy);
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(second.TryLock(path), LockBusy);

  first.reset();
  EXPECT_TRUE(FileExists(path));
  EXPECT_EQ(second.TryLock(path), 0);
  EXPECT_TRUE(second.Held());
}

TEST(FileLockTest, AFolderNotThereIsSaid) {
  TempDir dir("tesvon 錠 ロック");
  FileLock lock;
  EXPECT_EQ(lock.TryLock(dir.File("無いフォルダ/書庫.lock")), ENOENT);
  EXPECT_FALSE(lock.Held());
  EXPECT_FALSE(FileExists(dir.File("無いフォルダ")));
}

#ifndef _WIN32
// A child process that is killed before it can let go of anything.
class KilledHolder {
 public:
  ~KilledHolder() { Kill(); }

  // Forks a child that takes the lock on `path`; whether it did.
  bool Start(const std::string& path) {
    int ready[2];
    if (::pipe(ready) != 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      FileLock lock;
      const char took = lock.TryLock(path) == 0 ? 'y' : 'n';
      if (::write(ready[1], &took, 1) != 1) ::_exit(1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char took = 'n';
    const bool told = pid_ > 0 && ::read(ready[0], &took, 1) == 1;
    ::close(ready[0]);
    return told && took == 'y';
  }

  // Kills it with SIGKILL, which it cannot catch, and waits for its end.
  bool Kill() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGKILL);
    int status = 0;
    const bool ended = ::waitpid(pid_, &status, 0) == pid_;
    pid_ = -1;
    return ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

 private:
  pid_t pid_ = -1;
};

TEST(FileLockTest, AKilledHolderLeavesNoLockBehind) {
  TempDir dir("tesvon 錠 ロック");
  const std::string path = dir.File("書庫.lock");
  KilledHolder holder;
  ASSERT_TRUE(holder.Start(path));
  FileLock lock;
  EXPECT_EQ(lock.TryLock(path), LockBusy);
  ASSERT_TRUE(holder.Kill());
  EXPECT_EQ(lock.TryLock(path), 0);
}
#endif

}  // namespace
}  // namespace tesvon::platform
