#pragma once
// Helpers of the Windows implementations (NAME_windows.cpp): the program's
// UTF-8 paths as the UTF-16 the system takes, and the system's error codes as
// the errno values the rest of the program words its messages from.

#include <windows.h>

#include <string>
#include <string_view>

namespace tesvon::platform {

// The UTF-16 form of a UTF-8 path. A path too long for the plain form (260
// characters) gets the \\?\ prefix, under which Windows takes any length.
// Empty when utf8 is not well-formed UTF-8.
std::wstring WidePath(std::string_view utf8);

// The errno value (ENOENT, EACCES, ENOSPC, ...) nearest to a Windows error.
int ErrnoFromWindows(DWORD error);

}  // namespace tesvon::platform
