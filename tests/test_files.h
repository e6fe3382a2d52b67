#pragma once
// Temporary folders and whole-file reads and writes for tests.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tesvon::testing {

// A fresh folder under the system's temporary folder, removed with all its
// content when the object goes away. `name` may hold blanks, "&" and
// Japanese (UTF-8) to exercise paths users really have.
class TempDir {
 public:
  explicit TempDir(std::string_view name = "tesvon");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // path() / name as a string.
  std::string File(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// The path named by a UTF-8 text, for std::filesystem calls: a plain
// std::string would be read in the ANSI code page on Windows.
std::filesystem::path FsPath(std::string_view utf8);

void WriteFile(const std::string& path, std::string_view bytes);
// The whole file; "<missing>" when it cannot be read.
std::string ReadFile(const std::string& path);
// The file's lines as LineFileReader hands them out; one line
// "<cannot open PATH>" when the reader cannot open it, so that any
// comparison with the lines expected fails and names the file.
std::vector<std::string> ReadLines(const std::string& path);
bool FileExists(const std::string& path);
// Paths that name something other than a regular file or a folder: on
// POSIX a FIFO made in `dir` and /dev/zero, on Windows the NUL device
// (\\.\NUL).
// (test_files_posix.cpp, test_files_windows.cpp)
std::vector<std::string> NotRegularFiles(const TempDir& dir);

// The names (UTF-8) of the entries of a folder, sorted.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

// Shift_JIS bytes of a UTF-8 text, for building fixtures readably.
std::string Sjis(std::string_view utf8);

}  // namespace tesvon::testing
