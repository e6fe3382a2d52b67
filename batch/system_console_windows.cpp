#include <windows.h>

// After windows.h, which it needs.
#include <io.h>

#include "batch/system_console.h"
#include "platform/command_words.h"
#include "platform/windows_system.h"

namespace tesvon::batch {

namespace {

// The names in a folder ("" for the current one, else ending in a folder
// end), folders among them.
std::vector<std::string> FolderNames(std::string_view folder) {
  std::vector<std::string> names;
  const std::wstring pattern = platform::WidePath(std::string(folder) + "*");
  if (pattern.empty()) return names;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do names.push_back(platform::Utf8Text(found.cFileName));
  while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

}  // namespace

std::vector<std::string> Utf8Arguments(int, char**) {
  // The C library's argv holds the arguments in the ANSI code page, where
  // most of Unicode is "?"; the system keeps the UTF-16 command line. It is
  // split here rather than by CommandLineToArgvW, by the same rules, as only
  // the split tells which wildcards were quoted.
  std::vector<std::string> args;
  std::vector<platform::CommandWord> words =
      platform::SplitCommandLine(platform::Utf8Text(::GetCommandLineW()));
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (!words[i].pattern) {
      args.push_back(std::move(words[i].text));
      continue;
    }
    for (std::string& match :
         platform::ExpandPattern(words[i], FolderNames(platform::PatternFolder(words[i].text))))
      args.push_back(std::move(match));
  }
  return args;
}

bool WriteText(std::FILE* stream, std::string_view utf8) {
  const auto console = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  DWORD mode = 0;
  if (console == INVALID_HANDLE_VALUE || !::GetConsoleMode(console, &mode))
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
  if (utf8.empty()) return true;
  // What the stream holds goes first, so that the order stays.
  std::fflush(stream);
  const std::wstring wide = platform::WideText(utf8);
  const wchar_t* p = wide.data();
  DWORD left = static_cast<DWORD>(wide.size());
  while (left > 0) {
    DWORD written = 0;
    if (!::WriteConsoleW(console, p, left, &written, nullptr) || written == 0) return false;
    p += written;
    left -= written;
  }
  return true;
}

}  // namespace tesvon::batch
