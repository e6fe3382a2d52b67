// What only POSIX systems have: rights and owners, the umask, signals,
// processes ended by fork, a file size limit.

#include "platform/line_file_writer.h"

#include <acl/libacl.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/acl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_files.h"

namespace tesvon::platform {
namespace {

using testing::FileExists;
using testing::FolderEntries;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The names in the folder other than `target`.
std::vector<std::string> OthersThan(const std::filesystem::path& folder,
                                    const std::string& target) {
  std::vector<std::string> names = FolderEntries(folder);
  names.erase(std::remove(names.begin(), names.end(), target), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(LineFileWriterTest, TemporaryFileIsPrivateWhileWrittenAndNamedAfterItsTarget) {
  const std::string prefix = ".page.htm.tesvon-" + std::to_string(::getpid()) + "-";
  for (const bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "replacing a 0644 file" : "a new file");
    TempDir dir;
    const std::string path = dir.File("page.htm");
    if (replacing) {
      WriteFile(path, "old");
      ::chmod(path.c_str(), 0644);
    }
    LineFileWriter writer;
    ASSERT_TRUE(writer.Create(path));
    writer.WriteLine(std::string(3 << 20, 'x'));  // past the buffer: on disk
    const std::vector<std::string> temps = OthersThan(dir.path(), "page.htm");
    ASSERT_EQ(temps.size(), 1u);
    EXPECT_TRUE(temps[0].starts_with(prefix)) << temps[0];
    EXPECT_EQ(ModeOf(dir.File(temps[0])), 0600u);
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.htm"});
  }
}

TEST(LineFileWriterTest, FinishedFileGetsTheReplacedFilesRightsOrTheUsualOnes) {
  const struct {
    mode_t umask;
    int existing;  // -1: no earlier file
    mode_t expected;
  } cases[] = {
      {022, -1, 0644},   {027, -1, 0640},   {077, -1, 0600},   {022, 0600, 0600},
      {022, 0640, 0640}, {077, 0664, 0664}, {022, 0444, 0444},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("umask " + std::to_string(c.umask) + ", earlier mode " +
                 std::to_string(c.existing));
    TempDir dir;
    const std::string path = dir.File("out.R");
    if (c.existing >= 0) {
      WriteFile(path, "old");
      ::chmod(path.c_str(), static_cast<mode_t>(c.existing));
    }
    const mode_t saved = ::umask(c.umask);
    LineFileWriter writer;
    const bool created = writer.Create(path);
    writer.WriteLine("new");
    const bool closed = writer.Close();
    ::umask(saved);
    ASSERT_TRUE(created && closed) << writer.Error();
    EXPECT_EQ(ModeOf(path), c.expected);
    EXPECT_EQ(ReadFile(path), "new\r\n");
  }
}

TEST(LineFileWriterTest, ReplacedFileKeepsItsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  TempDir dir;
  const std::string path = dir.File("page.htm");
  WriteFile(path, "old");
  ASSERT_EQ(::chown(path.c_str(), 4242, 4343), 0);
  ::chmod(path.c_str(), 0640);
  LineFileWriter writer;
  ASSERT_TRUE(writer.Create(path));
  writer.WriteLine("new");
  ASSERT_TRUE(writer.Close());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4242u);
  EXPECT_EQ(st.st_gid, 4343u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The number of a process that has ended.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

TEST(LineFileWriterTest, LeftoversOfAKilledRunGoOnlyWhenOldAndTheirProcessIsGone) {
  TempDir dir;
  const std::string dead = std::to_string(EndedProcess());
  const std::string alive = std::to_string(::getppid());
  const struct {
    std::string name;
    bool old;
    bool removed;
  } cases[] = {
      {".page.htm.tesvon-" + dead + "-0123456789abcdef", true, true},
      {".page.htm.tesvon-" + dead + "-recent", false, false},
      {".page.htm.tesvon-" + alive + "-running", true, false},
      {".other.htm.tesvon-" + dead + "-0123456789abcdef", true, false},
      {".page.htm.tesvon-x" + dead + "-notanumber", true, false},
      {"page.htm.tesvon-" + dead + "-nodot", true, false},
  };
  for (const auto& c : cases) {
    WriteFile(dir.File(c.name), "half a page");
    if (c.old) {
      const timespec twoDaysAgo{::time(nullptr) - 2 * 24 * 60 * 60, 0};
      const timespec times[2] = {twoDaysAgo, twoDaysAgo};
      ASSERT_EQ(::utimensat(AT_FDCWD, dir.File(c.name).c_str(), times, 0), 0);
    }
  }
  LineFileWriter writer;
  ASSERT_TRUE(writer.Create(dir.File("page.htm")));
  writer.WriteLine("new");
  ASSERT_TRUE(writer.Close());
  for (const auto& c : cases) EXPECT_EQ(FileExists(dir.File(c.name)), !c.removed) << c.name;
  EXPECT_EQ(ReadFile(dir.File("page.htm")), "new\r\n");
}

// In a child process: writers on several threads, then `signal` sent to the
// process while every one of them is writing.
[[noreturn]] void WriteOnThreadsUntilSignalled(const TempDir& dir, int writers, int signal) {
  ::alarm(20);                // a handler that fails must not hang the test
  const rlimit noCore{0, 0};  // SIGXFSZ would dump one
  ::setrlimit(RLIMIT_CORE, &noCore);
  InstallSignalCleanup();
  std::atomic<int> writing{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < writers; ++i) {
    threads.emplace_back([&, i] {
      LineFileWriter writer;
      if (!writer.Create(dir.File("out" + std::to_string(i) + ".htm"))) ::_exit(3);
      writer.WriteLine(std::string(2 << 20, 'n'));
      ++writing;
      for (;;) {
        writer.WriteLine("more");
        ::usleep(1000);
      }
    });
  }
  while (writing.load() < writers) ::usleep(1000);
  ::kill(::getpid(), signal);
  for (;;) ::pause();
}

TEST(LineFileWriterSignalTest, SignalRemovesEveryTemporaryFileAndEndsTheProcessWithIt) {
  constexpr int kWriters = 4;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) {
    SCOPED_TRACE(::strsignal(signal));
    TempDir dir;
    std::vector<std::string> names;
    for (int i = 0; i < kWriters; ++i) {
      names.push_back("out" + std::to_string(i) + ".htm");
      WriteFile(dir.File(names.back()), "old " + std::to_string(i));
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) WriteOnThreadsUntilSignalled(dir, kWriters, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(FolderEntries(dir.path()), names);
    for (int i = 0; i < kWriters; ++i)
      EXPECT_EQ(ReadFile(dir.File(names[i])), "old " + std::to_string(i));
  }
}

TEST(LineFileWriterSignalTest, SignalIgnoredAtStartStaysIgnored) {
  TempDir dir;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(20);
    std::signal(SIGHUP, SIG_IGN);  // as nohup leaves it
    InstallSignalCleanup();
    LineFileWriter writer;
    if (!writer.Create(dir.File("page.htm"))) ::_exit(3);
    writer.WriteLine("kept going");
    ::kill(::getpid(), SIGHUP);
    ::_exit(writer.Close() ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(dir.File("page.htm")), "kept going\r\n");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.htm"});
}

// A folder inside `dir` whose path, with a name of `nameBytes` after it,
// fills the system's limit for a path to the last byte.
std::string FolderFilledUpTo(const TempDir& dir, std::size_t nameBytes) {
  std::string folder = dir.path().string();
  const std::size_t want = PATH_MAX - 1 - 1 - nameBytes;
  while (folder.size() < want) {
    const std::size_t left = want - folder.size();
    // Never a last part of no byte.
    const std::size_t part = left > 201 ? (left == 202 ? 199 : 200) : left - 1;
    folder.append(1, '/').append(part, 'f');
  }
  std::filesystem::create_directories(folder);
  return folder + "/";
}

TEST(LineFileWriterTest, AnOutputWhosePathFillsTheSystemsLimitIsWrittenAndLeavesNoTrace) {
  // The temporary file's whole path is longer than its output's by its
  // mark, process and random number: it passes the limit the output's meets.
  TempDir dir;
  const std::string name = "page.htm";
  const std::string folder = FolderFilledUpTo(dir, name.size());
  const std::string path = folder + name;
  ASSERT_EQ(path.size(), std::size_t{PATH_MAX - 1});
  const std::string leftover =
      ".page.htm.tesvon-" + std::to_string(EndedProcess()) + "-0123456789abcdef";
  {
    // A killed run's leftover, too long to be named by its whole path.
    const int held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const int fd = ::openat(held, leftover.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const timespec twoDaysAgo{::time(nullptr) - 2 * 24 * 60 * 60, 0};
    const timespec times[2] = {twoDaysAgo, twoDaysAgo};
    ASSERT_EQ(::utimensat(held, leftover.c_str(), times, 0), 0);
    ::close(held);
  }
  for (const bool replacing : {false, true}) {
    SCOPED_TRACE(replacing ? "replacing a 0640 file" : "a new file");
    if (replacing) {
      WriteFile(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    }
    LineFileWriter writer;
    ASSERT_TRUE(writer.Create(path)) << std::strerror(writer.Error());
    writer.WriteLine(replacing ? "second" : "first");
    EXPECT_EQ(OthersThan(folder, name).size(), 1u);
    ASSERT_TRUE(writer.Close()) << std::strerror(writer.Error());
    EXPECT_EQ(ReadFile(path), replacing ? "second\r\n" : "first\r\n");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{name});
    if (replacing) {
      EXPECT_EQ(ModeOf(path), 0640u);
    }
  }
  {
    LineFileWriter given;
    ASSERT_TRUE(given.Create(path));
    given.WriteLine("given up");
  }
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{name});
  // Ended by a signal while writing.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(20);
    InstallSignalCleanup();
    LineFileWriter writer;
    if (!writer.Create(path)) ::_exit(3);
    writer.WriteLine(std::string(3 << 20, 'x'));
    ::kill(::getpid(), SIGTERM);
    ::_exit(4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{name});
  EXPECT_EQ(ReadFile(path), "second\r\n");
}

TEST(LineFileWriterTest, WriteFailingMidwayLeavesTheOldFileAndNoTrace) {
  // As on a full disk: a file size limit makes write() fail with EFBIG even
  // for root.
  TempDir dir;
  LineFileWriter writer;
  const std::string path = dir.File("kept.R");
  WriteFile(path, "old\r\n");
  ASSERT_TRUE(writer.Create(path));
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  for (int i = 0; i < 100000; ++i) writer.WriteLine("a line of the new file");
  const bool closed = writer.Close();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(closed);
  EXPECT_EQ(writer.Error(), EFBIG);
  EXPECT_EQ(ReadFile(path), "old\r\n");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"kept.R"});
}

// Runs `body` under a file size limit of `bytes`, with SIGXFSZ ignored, so
// that a write past the limit fails with EFBIG instead of ending the process.
template <typename Body>
void UnderFileSizeLimit(rlim_t bytes, Body body) {
  struct rlimit saved {};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &small);
  body();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
}

TEST(LineFileWriterTest, AfterAFailedWriteTheWriterTakesNothingMoreAndCannotOverrun) {
  // As a large page does when its first half cannot be written: the page
  // is cut back to where its sections start, which lies past what reached
  // the file, and its sections are written again. The buffer must stay
  // closed, whatever the writer is asked to do after the failure.
  TempDir dir;
  const std::string path = dir.File("page.htm");
  WriteFile(path, "old\r\n");
  LineFileWriter page;
  ASSERT_TRUE(page.Create(path));
  const std::string head(3 << 20, 'h');
  bool closed = true;
  UnderFileSizeLimit(4096, [&] {
    page.Write(head);  // larger than the buffer: written at once, and refused
    LineFileWriter part;
    ASSERT_TRUE(part.StartPart(page, head.size() + 100));
    part.WriteLine("second half");
    EXPECT_FALSE(page.Adopt(part));
    page.CutBackTo(head.size());
    EXPECT_EQ(page.Room(16), nullptr);
    for (int i = 0; i < 200'000; ++i) page.WriteLine("a section line that goes nowhere");
    page.WriteLasting(head);
    EXPECT_EQ(page.Room(1), nullptr);
    closed = page.Close();
  });
  EXPECT_FALSE(closed);
  EXPECT_EQ(page.Error(), EFBIG);
  EXPECT_EQ(ReadFile(path), "old\r\n");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.htm"});
}

// The access ACL of a file as text, one entry a line ("user:4242:r--"), or
// "" when the system cannot tell it.
std::string AclText(const std::string& path) {
  const acl_t acl = ::acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  if (acl == nullptr) return {};
  char* text = ::acl_to_any_text(acl, nullptr, '\n', TEXT_NUMERIC_IDS);
  std::string result = text != nullptr ? text : "";
  ::acl_free(text);
  ::acl_free(acl);
  return result;
}

// An ACL written as text, as AclText() writes it.
std::string NormalAcl(const char* text) {
  const acl_t acl = ::acl_from_text(text);
  if (acl == nullptr) return "<no ACL: " + std::string(text) + ">";
  char* normal = ::acl_to_any_text(acl, nullptr, '\n', TEXT_NUMERIC_IDS);
  std::string result = normal != nullptr ? normal : "";
  ::acl_free(normal);
  ::acl_free(acl);
  return result;
}

// Gives `path` the ACL written as text; false where the file system has no
// ACLs.
bool SetAcl(const std::string& path, const char* text) {
  const acl_t acl = ::acl_from_text(text);
  if (acl == nullptr) return false;
  const bool set = ::acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl) == 0;
  ::acl_free(acl);
  return set;
}

TEST(LineFileWriterTest, ReplacedFileKeepsItsAcl) {
  // A user shut out by name from a page everyone else may read, a group let
  // in by name; the mask limits the named entries.
  const char* acl =
      "user::rw-\nuser:4242:---\nuser:4243:rw-\ngroup::r--\ngroup:4343:rw-\nmask::r--\n"
      "other::r--\n";
  TempDir dir;
  const std::string path = dir.File("page.htm");
  WriteFile(path, "old");
  if (!SetAcl(path, acl)) GTEST_SKIP() << "the temporary folder's file system has no ACLs";
  const std::string before = AclText(path);
  LineFileWriter writer;
  ASSERT_TRUE(writer.Create(path));
  writer.WriteLine("new");
  ASSERT_TRUE(writer.Close()) << writer.Error();
  EXPECT_EQ(AclText(path), before);
  EXPECT_EQ(ModeOf(path), 0644u);
  EXPECT_EQ(ReadFile(path), "new\r\n");
}

// What a file made now in `folder` gets, as `touch` makes it: its mode and
// its ACL as text.
std::pair<mode_t, std::string> RightsOfANewFile(const std::string& folder) {
  const std::string probe = folder + "/probe";
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  EXPECT_GE(fd, 0);
  ::close(fd);
  std::pair<mode_t, std::string> rights{ModeOf(probe), AclText(probe)};
  ::unlink(probe.c_str());
  return rights;
}

TEST(LineFileWriterTest, ANewPageGetsWhatItsFolderGivesNewFilesAReplacedOneWhatItHad) {
  // The folder's default ACL lets a user in by name: a new page is theirs
  // to read and write, as any file made there, whatever the umask; the
  // temporary file is private all the same; a page replaced keeps its plain
  // mode and gains no entry from the folder.
  const char* folderAcl = "user::rwx\nuser:4242:rw-\ngroup::r-x\nmask::rwx\nother::r-x\n";
  const struct {
    const char* name;
    mode_t umask;
    int existing;  // -1: no earlier page
    mode_t expected;
    const char* expectedAcl;
  } cases[] = {
      {"a new page, umask 022", 022, -1, 0664,
       "user::rw-\nuser:4242:rw-\ngroup::r-x\nmask::rw-\nother::r--\n"},
      {"a new page, umask 077", 077, -1, 0664,
       "user::rw-\nuser:4242:rw-\ngroup::r-x\nmask::rw-\nother::r--\n"},
      {"a page of mode 0640 replaced", 022, 0640, 0640, "user::rw-\ngroup::r--\nother::---\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string folder = dir.path().string();
    const std::string path = dir.File("page.htm");
    if (c.existing >= 0) {
      WriteFile(path, "old");
      ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.existing)), 0);
    }
    const acl_t acl = ::acl_from_text(folderAcl);
    ASSERT_NE(acl, nullptr);
    const bool set = ::acl_set_file(folder.c_str(), ACL_TYPE_DEFAULT, acl) == 0;
    ::acl_free(acl);
    if (!set) GTEST_SKIP() << "the temporary folder's file system has no ACLs";
    const mode_t saved = ::umask(c.umask);
    const auto usual = RightsOfANewFile(folder);
    LineFileWriter writer;
    const bool created = writer.Create(path);
    writer.WriteLine(std::string(3 << 20, 'x'));  // past the buffer: on disk
    const std::vector<std::string> temps = OthersThan(dir.path(), "page.htm");
    // The named user's entry is there, masked to nothing.
    const mode_t tempMode = temps.size() == 1 ? ModeOf(dir.File(temps[0])) : 0;
    const bool closed = writer.Close();
    ::umask(saved);
    ASSERT_TRUE(created && closed) << writer.Error();
    ASSERT_EQ(temps.size(), 1u);
    EXPECT_EQ(tempMode, 0600u) << std::oct << tempMode;
    EXPECT_EQ(ModeOf(path), c.expected) << std::oct << ModeOf(path);
    EXPECT_EQ(AclText(path), NormalAcl(c.expectedAcl));
    if (c.existing < 0) {
      EXPECT_EQ(ModeOf(path), usual.first);
      EXPECT_EQ(AclText(path), usual.second);
    }
  }
}

// Runs `body` in a child process as the user and group 65534 (nobody and
// nogroup on Debian), who may give no file away and is in no other group.
// Returns the child's exit status, or -1 when it did not exit.
int AsNobody(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(20);
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST(LineFileWriterTest, WhereOwnerOrGroupCannotBeKeptNoOneGainsAccess) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root: to give the old file an owner and group of the test's choice, "
                    "and to write the new one as a user who may not";
  const struct {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
    const char* acl;  // nullptr: none beyond the mode
    mode_t expected;
    const char* expectedAcl;
  } cases[] = {
      // The writer owns the page, but is not in its group: the new group's
      // members would read what only the old group's could.
      {"group readable, group not kept", 65534, 4343, 0640, nullptr, 0600, nullptr},
      // Others read, the group is shut out: the old group's members, now
      // others, would read what they could not.
      {"group shut out, group not kept", 65534, 4343, 0604, nullptr, 0600, nullptr},
      {"group kept where it is the writer's", 65534, 65534, 0664, nullptr, 0664, nullptr},
      // Someone else's page in a folder the writer may write: neither kept;
      // the old owner, now one of the others, had only read.
      {"owner and group not kept", 4242, 4343, 0466, nullptr, 0444, nullptr},
      {"owner and group not kept, all read", 4242, 4343, 0644, nullptr, 0644, nullptr},
      // The named entries stay; the owning group gets no more than others
      // and the named group; others no more than the old owning group.
      {"an ACL, group not kept", 65534, 4343, 0,
       "user::rw-\nuser:4242:rw-\ngroup::r--\ngroup:4444:r--\nmask::rw-\nother::---\n", 0660,
       "user::rw-\nuser:4242:rw-\ngroup::---\ngroup:4444:r--\nmask::rw-\nother::---\n"},
      // The owning group had what neither others nor the named group had:
      // it keeps only what both of them had.
      {"an ACL whose owning group had the most, group not kept", 65534, 4343, 0,
       "user::rw-\ngroup::rw-\ngroup:4444:-w-\nmask::rw-\nother::r--\n", 0664,
       "user::rw-\ngroup::---\ngroup:4444:-w-\nmask::rw-\nother::r--\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const std::string path = dir.File("page.htm");
    WriteFile(path, "old");
    ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    if (c.acl != nullptr && !SetAcl(path, c.acl))
      GTEST_SKIP() << "the temporary folder's file system has no ACLs";
    const int status = AsNobody([&] {
      LineFileWriter writer;
      if (!writer.Create(path)) return 10;
      writer.WriteLine("new");
      return writer.Close() ? 0 : 20 + writer.Error() % 50;
    });
    ASSERT_EQ(status, 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected) << std::oct << (st.st_mode & 07777);
    EXPECT_EQ(ReadFile(path), "new\r\n");
    if (c.expectedAcl != nullptr) {
      EXPECT_EQ(AclText(path), NormalAcl(c.expectedAcl));
    }
  }
}

}  // namespace
}  // namespace tesvon::platform
