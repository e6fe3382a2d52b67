// What only Windows has: paths longer than 260 characters, files held
// without sharing, read-only files, the temporary file taken away while it
// is open (as the console's Ctrl+C handler does).

#include <windows.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/line_file_reader.h"
#include "platform/line_file_writer.h"
#include "platform/utf8_paths.h"
#include "tests/test_files.h"

namespace tesvon::platform {
namespace {

using testing::FolderEntries;
using testing::ReadFile;
using testing::ReadLines;
using testing::TempDir;
using testing::WriteFile;

// Converts a UTF-8 path to the wide string the Win32 calls below take.
std::wstring Wide(const std::string& utf8) { return PathFromUtf8(utf8).wstring(); }

TEST(WindowsLineFileTest, PathsBeyond260CharactersAreReadAndWritten) {
  TempDir dir;
  // Folders of 100 characters each, Japanese and blanks included.
  std::filesystem::path folder = dir.path();
  for (int i = 0; i < 3; ++i) {
    folder /= PathFromUtf8(std::string(90, 'f') + " 長い名前 " + std::to_string(i));
    ASSERT_TRUE(std::filesystem::create_directory(folder));
  }
  const std::string log = Utf8FromPath(folder) + "\\過去ログ.txt";
  // Asserted so that the test really covers a path beyond 260 characters.
  ASSERT_GT(Wide(log).size(), 300u);
  {
    LineFileWriter writer;
    ASSERT_TRUE(writer.Create(log)) << writer.Error();
    writer.WriteLine("first");
    writer.WriteLine("second");
    ASSERT_TRUE(writer.Close()) << writer.Error();
  }
  EXPECT_EQ(ReadLines(log), (std::vector<std::string>{"first", "second"}));
  // Replaced as well, and the temporary file gone: the folder holds the log
  // alone.
  {
    LineFileWriter writer;
    ASSERT_TRUE(writer.Create(log)) << writer.Error();
    writer.WriteLine("third");
    ASSERT_TRUE(writer.Close()) << writer.Error();
  }
  EXPECT_EQ(ReadLines(log), std::vector<std::string>{"third"});
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((L"\\\\?\\" + folder.wstring() + L"\\*").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  std::vector<std::wstring> names;
  do {
    // The "." and ".." entries are left out so only real files are compared.
    if (std::wstring_view(found.cFileName) != L"." && std::wstring_view(found.cFileName) != L"..")
      names.emplace_back(found.cFileName);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  EXPECT_EQ(names, std::vector<std::wstring>{Wide("過去ログ.txt")});
}

TEST(WindowsLineFileTest, FileHeldWithoutSharingIsRefusedAsNoAccess) {
  TempDir dir;
  const std::string path = dir.File("held.txt");
  WriteFile(path, "x\r\n");
  // Share mode 0 holds the file, so no other open can succeed until the handle is closed.
  const HANDLE held = ::CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  LineFileReader reader;
  EXPECT_FALSE(reader.Open(path));
  // The sharing refusal surfaces as EACCES, the same errno as a file without read rights.
  EXPECT_EQ(reader.Error(), EACCES);
  ::CloseHandle(held);
  // Once the handle is closed the same reader opens the file, so the refusal came from the hold
  // alone.
  EXPECT_TRUE(reader.Open(path));
}

TEST(WindowsLineFileTest, ReadOnlyFileIsNotReplaced) {
  TempDir dir;
  const std::string path = dir.File("page.htm");
  WriteFile(path, "kept");
  ASSERT_TRUE(::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_READONLY));
  LineFileWriter writer;
  // Create succeeds on a read-only target; the refusal comes at Close with EACCES, and the old
  // content stays.
  ASSERT_TRUE(writer.Create(path));
  writer.WriteLine("new");
  EXPECT_FALSE(writer.Close());
  EXPECT_EQ(writer.Error(), EACCES);
  EXPECT_EQ(ReadFile(path), "kept");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.htm"});
  ::SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsLineFileTest, TemporaryFileIsNamedAfterItsTargetAndCanBeTakenAwayWhileOpen) {
  TempDir dir;
  const std::string path = dir.File("page.htm");
  WriteFile(path, "old");
  LineFileWriter writer;
  ASSERT_TRUE(writer.Create(path));
  writer.WriteLine(std::string(3 << 20, 'x'));  // past the buffer: on disk
  std::vector<std::string> names = FolderEntries(dir.path());
  ASSERT_EQ(names.size(), 2u);
  // Of the two entries, the one that is not page.htm is the temporary file.
  const std::string temp = names[0] == "page.htm" ? names[1] : names[0];
  // The name is a dot, the target's name, ".tesvon-", this process's number and a dash.
  EXPECT_TRUE(temp.starts_with(".page.htm.tesvon-" + std::to_string(::GetCurrentProcessId()) + "-"))
      << temp;
  // What the Ctrl+C handler does while the writer goes on: the name goes at
  // once, and the writer's end finds nothing to put in place.
  EXPECT_TRUE(::DeleteFileW(Wide(dir.File(temp)).c_str())) << ::GetLastError();
  writer.WriteLine("more");
  // Close fails because the temporary file is gone, and page.htm keeps "old".
  EXPECT_FALSE(writer.Close());
  EXPECT_EQ(ReadFile(path), "old");
  EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"page.htm"});
}

TEST(WindowsLineFileTest, LeftoversGoOnlyWhenOldAndTheirProcessIsGone) {
  TempDir dir;
  // Process numbers are multiples of 4 below this; none has it.
  const std::string gone = "4294967280";
  const std::string self = std::to_string(::GetCurrentProcessId());
  // old makes a file two days old; removed marks the one file that must be gone. It has a leading
  // dot, this target's name, an ended process and an old time.
  const struct {
    std::string name;
    bool old;
    bool removed;
  } cases[] = {
      {".page.htm.tesvon-" + gone + "-0123456789abcdef", true, true},
      {".page.htm.tesvon-" + gone + "-recent", false, false},
      {".page.htm.tesvon-" + self + "-this-process", true, false},
      {".other.htm.tesvon-" + gone + "-0123456789abcdef", true, false},
      {"page.htm.tesvon-" + gone + "-nodot", true, false},
  };
  for (const auto& c : cases) {
    WriteFile(dir.File(c.name), "half a page");
    // A recent leftover keeps the time WriteFile gave it.
    if (!c.old) continue;
    // FILE_WRITE_ATTRIBUTES is enough to change the file's times.
    const HANDLE file = ::CreateFileW(Wide(dir.File(c.name)).c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER time{};
    time.LowPart = now.dwLowDateTime;
    time.HighPart = now.dwHighDateTime;
    // 2 days are 172800 seconds, or 1,728,000,000,000 units of 100 ns, subtracted from now.
    time.QuadPart -= 2ull * 24 * 60 * 60 * 10'000'000;  // two days, in 100 ns
    const FILETIME twoDaysAgo{time.LowPart, time.HighPart};
    // Only the last-write time is set; the creation and access times are passed as null and stay.
    EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &twoDaysAgo));
    ::CloseHandle(file);
  }
  LineFileWriter writer;
  // The leftovers are checked only after a full Create, WriteLine and Close for page.htm.
  ASSERT_TRUE(writer.Create(dir.File("page.htm")));
  writer.WriteLine("new");
  ASSERT_TRUE(writer.Close());
  for (const auto& c : cases)
    EXPECT_EQ(testing::FileExists(dir.File(c.name)), !c.removed) << c.name;
  EXPECT_EQ(ReadFile(dir.File("page.htm")), "new\r\n");
}

}  // namespace
}  // namespace tesvon::platform
