#include "platform/file_identity.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/test_files.h"

namespace tesvon::platform {
namespace {

namespace fs = std::filesystem;
using testing::FsPath;
using testing::TempDir;
using testing::WriteFile;

// Whether the system lets this process make symbolic links (Windows gives
// the right to administrators and to developer mode only).
bool MakeLink(const std::string& target, const std::string& link, bool folder) {
  std::error_code error;
  if (folder)
    fs::create_directory_symlink(FsPath(target), FsPath(link), error);
  else
    fs::create_symlink(FsPath(target), FsPath(link), error);
  return !error;
}

TEST(FileIdentityTest, OneFileHoweverItIsSpelledAndOnlyThatFile) {
  TempDir dir("tesvon 同一 ファイル");
  const std::string top = dir.path().string();
  WriteFile(dir.File("a.log"), "a");
  WriteFile(dir.File("b.log"), "b");
  fs::create_directory(FsPath(dir.File("sub")));
  fs::create_hard_link(FsPath(dir.File("a.log")), FsPath(dir.File("sub/hard.log")));
  const auto a = FileIdentityOf(dir.File("a.log"));
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->name, "");

  const struct {
    std::string path;
    bool same;
  } cases[] = {
      {top + "/./a.log", true},         {top + "/sub/../a.log", true}, {top + "//a.log", true},
      {dir.File("sub/hard.log"), true}, {dir.File("b.log"), false},    {dir.File("sub"), false},
      {dir.File("a.log.htm"), false},  // not there yet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto other = FileIdentityOf(c.path);
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(*other == *a, c.same);
    // A file that exists is replaced as itself.
    EXPECT_EQ(ReplacedFileIdentityOf(c.path), other);
  }
}

TEST(FileIdentityTest, ANameNotThereYetIsItsFolderAndName) {
  TempDir dir("tesvon 同一 ファイル");
  const std::string top = dir.path().string();
  fs::create_directory(FsPath(dir.File("sub")));
  const auto page = FileIdentityOf(dir.File("page.htm"));
  ASSERT_TRUE(page.has_value());
  EXPECT_NE(page->name, "");
  EXPECT_EQ(FileIdentityOf(top + "/sub/../page.htm"), page);
  EXPECT_EQ(FileIdentityOf(top + "/./page.htm"), page);
  EXPECT_NE(FileIdentityOf(dir.File("page.R")), page);
  EXPECT_NE(FileIdentityOf(dir.File("sub/page.htm")), page);
#ifdef _WIN32
  // Windows tells names apart without case.
  EXPECT_EQ(FileIdentityOf(dir.File("PAGE.HTM")), page);
#endif
  // A folder that is not there either: nothing to tell it by.
  EXPECT_EQ(FileIdentityOf(dir.File("absent/page.htm")), std::nullopt);
  // Once made, it is told by what it is.
  WriteFile(dir.File("page.htm"), "x");
  EXPECT_NE(FileIdentityOf(dir.File("page.htm")), page);
}

TEST(FileIdentityTest, LinksLeadToTheirFileButAreReplacedThemselves) {
  TempDir dir("tesvon 同一 ファイル");
  WriteFile(dir.File("a.log"), "a");
  fs::create_directory(FsPath(dir.File("logs")));
  if (!MakeLink(dir.File("a.log"), dir.File("link.log"), false) ||
      !MakeLink(dir.File("logs"), dir.File("linked"), true))
    GTEST_SKIP() << "this process may not make symbolic links";
  const auto a = FileIdentityOf(dir.File("a.log"));
  EXPECT_EQ(FileIdentityOf(dir.File("link.log")), a);
  // Renaming a file over the link replaces the link, not a.log.
  EXPECT_NE(ReplacedFileIdentityOf(dir.File("link.log")), a);
  // A folder reached through a link is that folder, for names in it too.
  EXPECT_EQ(FileIdentityOf(dir.File("linked/new.htm")), FileIdentityOf(dir.File("logs/new.htm")));
  EXPECT_EQ(ReplacedFileIdentityOf(dir.File("linked/new.htm")),
            ReplacedFileIdentityOf(dir.File("logs/new.htm")));
}

}  // namespace
}  // namespace tesvon::platform
