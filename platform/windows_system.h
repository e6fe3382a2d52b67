#pragma once
// Helpers of the Windows halves (NAME_windows.cpp, the Windows window): the
// program's UTF-8 texts and paths as the UTF-16 the system takes and gives,
// and the system's error codes as the error numbers the rest of the program
// words its messages from.

#include <windows.h>

#include <string>
#include <string_view>

namespace tesvon::platform {

// UTF-16 of UTF-8 text; a byte that is no UTF-8 becomes U+FFFD.
std::wstring WideText(std::string_view utf8);

// UTF-8 of UTF-16 text; a lone surrogate becomes U+FFFD.
std::string Utf8Text(std::wstring_view wide);

// The UTF-16 form of a UTF-8 path. A path too long for the plain form (260
// characters) gets the \\?\ prefix, under which Windows takes any length.
// Empty when utf8 is not well-formed UTF-8.
std::wstring WidePath(std::string_view utf8);

// The errno value (ENOENT, EACCES, ENOSPC, ...) of a Windows error that the
// program words itself; any other is kept whole (WindowsError) for the
// system to word.
int ErrnoFromWindows(DWORD error);

}  // namespace tesvon::platform
