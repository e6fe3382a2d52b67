#include <windows.h>

#include "platform/cp932_system.h"

namespace tesvon::platform {
namespace {

// Converts UTF-16 text with no surrogate to code page 932 and appends it.
void AppendBmpRun(const std::wstring& run, std::string& out) {
  if (run.empty()) return;
  const int units = static_cast<int>(run.size());
  // Without WC_NO_BEST_FIT_CHARS Windows would write a look-alike ("a" for
  // "a" with an accent), which names a different file.
  const int need =
      ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, run.data(), units, nullptr, 0, "?", nullptr);
  if (need <= 0) {
    out.append(run.size(), '?');
    return;
  }
  const std::size_t used = out.size();
  out.resize(used + static_cast<std::size_t>(need));
  ::WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, run.data(), units, out.data() + used, need, "?",
                        nullptr);
}

}  // namespace

void AppendCp932(std::string_view utf8, std::string& out) {
  // Decoded here rather than by MultiByteToWideChar: the text is known to be
  // well-formed, and a character beyond U+FFFF (none is in code page 932)
  // must give one "?", not one per UTF-16 unit.
  std::wstring run;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? b : b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    if (c <= 0xFFFF) {
      run += static_cast<wchar_t>(c);
      continue;
    }
    AppendBmpRun(run, out);
    run.clear();
    out += '?';
  }
  AppendBmpRun(run, out);
}

bool AppendUtf8OfCp932(std::string_view character, std::string& out) {
  wchar_t wide[2];
  const int units = ::MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, character.data(),
                                          static_cast<int>(character.size()), wide, 2);
  if (units <= 0) return false;
  char utf8[8];
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8, sizeof utf8, nullptr, nullptr);
  if (bytes <= 0) return false;
  out.append(utf8, static_cast<std::size_t>(bytes));
  return true;
}

}  // namespace tesvon::platform
