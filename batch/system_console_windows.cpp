#include <windows.h>

// After windows.h, which they need.
#include <io.h>
#include <shellapi.h>

#include "batch/system_console.h"
#include "platform/windows_system.h"

namespace tesvon::batch {

std::vector<std::string> Utf8Arguments(int, char**) {
  // The C library's argv holds the arguments in the ANSI code page, where
  // most of Unicode is "?"; the system keeps the UTF-16 command line.
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(platform::Utf8Text(wide[i]));
  ::LocalFree(wide);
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
