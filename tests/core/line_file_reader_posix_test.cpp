// What only POSIX systems have: modes, FIFOs, sockets, devices, /proc.

#include "platform/line_file_reader.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_errors.h"
#include "platform/file_start.h"
#include "tests/test_files.h"
#include "ui/messages.h"

namespace tesvon::platform {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(LineFileReaderTest, RefusesAFileWithoutTheRightToRead) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads whatever the mode says";
  TempDir dir;
  const std::string locked = dir.File("locked.txt");
  WriteFile(locked, "x\r\n");
  ::chmod(locked.c_str(), 0);
  LineFileReader reader;
  EXPECT_FALSE(reader.Open(locked));
  EXPECT_EQ(reader.Error(), EACCES);
}

TEST(LineFileReaderTest, RefusesWhatIsNoRegularFileWithoutWaitingForIt) {
  TempDir dir;
  // A FIFO nobody writes to: opening it for reading alone would wait forever.
  const std::string fifo = dir.File("fifo.log");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A socket.
  const std::string socketPath = dir.File("socket.log");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // A link to a device that never ends.
  const std::string link = dir.File("zero.log");
  std::filesystem::create_symlink("/dev/zero", link);

  for (const std::string& path :
       {std::string("/dev/zero"), std::string("/dev/null"), fifo, socketPath, link}) {
    SCOPED_TRACE(path);
    LineFileReader reader;
    EXPECT_FALSE(reader.Open(path));
    EXPECT_EQ(reader.Error(), NotRegularFile);
    EXPECT_TRUE(reader.AtEnd());
    // The folder scan's look at a file's start refuses them alike.
    EXPECT_FALSE(ReadFileBytes(path, 0, 16));
    EXPECT_FALSE(RegularFileSize(path));
  }
  ::close(sock);
  EXPECT_EQ(ui::DescribeError(NotRegularFile),
            "通常のファイルではありません（パイプやデバイスは読み込めません）。");
}

TEST(LineFileReaderTest, RegularFileOfUnknownSizeIsReadToItsEnd) {
  // Files under /proc report a size of 0 but have content.
  struct stat st {};
  ASSERT_EQ(::stat("/proc/self/status", &st), 0);
  ASSERT_EQ(st.st_size, 0);
  LineFileReader reader;
  ASSERT_TRUE(reader.Open("/proc/self/status"));
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine());
  ASSERT_GE(lines.size(), 10u);
  EXPECT_TRUE(lines[0].starts_with("Name:")) << lines[0];
}

}  // namespace
}  // namespace tesvon::platform
