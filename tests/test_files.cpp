/*
 * Gives tests file helpers that take UTF-8 paths and convert them with PathFromUtf8, so names in
 * any script work. TempDir makes a new, uniquely named folder under the system temp directory and
 * deletes it, with everything inside, when destroyed. The free functions write, read, list and
 * check files; the readers return a marker text instead of throwing, so a failed comparison shows
 * why.
 */
#include "tests/test_files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/code_page.h"
#include "platform/line_file_reader.h"
#include "platform/utf8_paths.h"
#include "text/text.h"

namespace tesvon::testing {

using platform::PathFromUtf8;
using platform::Utf8FromPath;

TempDir::TempDir(std::string_view name) {
  // create_directory makes the folder only when the name is new, so two
  // tests never share one.
  thread_local std::mt19937_64 random{std::random_device{}()};
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // Tries up to 100 random suffixes; the mask keeps 48 bits, which %012llx prints as exactly
  // twelve hex digits, e.g. "ログ-00a1b2c3d4e5".
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "-%012llx",
                  static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    path_ = base / PathFromUtf8(std::string(name) + suffix);
    if (std::filesystem::create_directory(path_)) return;
  }
  // Reached only when every one of the 100 names already existed.
  throw std::runtime_error("no new folder in " + Utf8FromPath(base));
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may take rights away from files or folders; give them back first.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  // Errors are swallowed so the destructor never throws, even if the folder is already gone.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::File(std::string_view name) const {
  return Utf8FromPath(path_ / PathFromUtf8(name));
}

std::filesystem::path FsPath(std::string_view utf8) { return PathFromUtf8(utf8); }

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
  // Binary mode writes the bytes as given, so "x\r\n" stays three bytes on every platform.
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One check after the write catches both a failed open and a failed write.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  // A missing file reads as this marker rather than an empty text, which a test could mistake for
  // an empty file.
  if (!in) return "<missing>";
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

std::vector<std::string> ReadLines(const std::string& path) {
  platform::LineFileReader reader;
  if (!reader.Open(path)) return {"<cannot open " + path + ">"};
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine());
  return lines;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(PathFromUtf8(path)); }

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(Utf8FromPath(entry.path().filename()));
  // Sorted because directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string Sjis(std::string_view utf8) { return platform::Utf8ToCp932(utf8); }

}  // namespace tesvon::testing
