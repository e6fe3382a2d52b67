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

// Paths taken apart and put together as std::filesystem does, in UTF-8, so
// that callers need not cross to std::filesystem::path and back for it.
// `name` below `folder`: "a" and "b.log" give "a/b.log" ("a\b.log" on
// Windows), "a/" and "b.log" too; an absolute `name` is taken as it is.
inline std::string JoinedPath(std::string_view folder, std::string_view name) {
  return Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(name));
}
// The last name of a path: "b.log" of "a/b.log".
inline std::string LastName(std::string_view path) {
  return Utf8FromPath(PathFromUtf8(path).filename());
}
// The path's folder: "a" of "a/b.log", "" of "b.log".
inline std::string ParentPath(std::string_view path) {
  return Utf8FromPath(PathFromUtf8(path).parent_path());
}
// The full path the user knows a file by, for messages and titles: on POSIX
// the current folder put before a relative path, links and all kept as they
// were given; on Windows the form Windows itself resolves the path to
// (trailing dots and spaces dropped, "/" read as "\", "." and ".." taken
// away), and a path given with the \\?\ prefix shown without it when the
// plain form names the same file. The path itself when that cannot be made.
std::string AbsolutePath(std::string_view utf8);

// The path in the form the system looks it up by, for every name the user
// gives: on POSIX as given (every byte counts there); on Windows
// AbsolutePath, so that "a.log." and "a.log", or "dir/a.log" and
// "dir\a.log", are one name for outputs, clashes and messages alike.
std::string SystemFormOfPath(std::string_view utf8);

// A key equal for two names (or paths) exactly when the system takes them
// for one: on POSIX the name itself, every byte counting; on Windows its
// letters in upper case by the system's table, so that "A.LOG" and "a.log"
// are one file there for clashes and for the tool's own outputs alike.
std::string NameKey(std::string_view utf8);

// Where the system puts a file written by `utf8`: AbsolutePath with its
// folder part followed as the system follows it. On POSIX a ".." after a
// link to a folder leads to the parent of the link's target, so the folders
// that are there are resolved through their links (the rest by name); on
// Windows ".." is taken away by name first, as AbsolutePath already does.
// The last part is kept: a link there is replaced by a write, not followed.
// For links between files the program writes, which a browser follows from
// where the files really are.
std::string WrittenPath(std::string_view utf8);

}  // namespace tesvon::platform
