#pragma once
// Temporary folders and whole-file reads and writes for tests.

#include <filesystem>
#include <string>
#include <string_view>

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

void WriteFile(const std::string& path, std::string_view bytes);
// The whole file; "<missing>" when it cannot be read.
std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

// Shift_JIS bytes of a UTF-8 text, for building fixtures readably.
std::string Sjis(std::string_view utf8);

}  // namespace tesvon::testing
