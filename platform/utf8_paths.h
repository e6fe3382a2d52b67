#pragma once
// std::filesystem paths from and to the program's UTF-8 texts. A path made
// from a plain std::string is taken in the system's ANSI code page on
// Windows, which would lose most of Unicode; these take UTF-8 on every
// system (on POSIX the bytes pass as they are).

#include <filesystem>
#include <string>
#include <string_view>

namespace tesvon::platform {

inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace tesvon::platform
