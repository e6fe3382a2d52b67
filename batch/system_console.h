#pragma once
// What the batch tool asks of the system about its command line and its
// output streams, with one implementation per system (system_console_posix
// .cpp, system_console_windows.cpp); the build picks one.
//
// Inside the program every text is UTF-8: arguments, paths and messages.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tesvon::batch {

// The program's arguments after its name, as UTF-8. On POSIX they are argv's
// bytes as given; on Windows they are read as UTF-16 from the system, so
// that names in any language arrive whole whatever the console's code page,
// and a wildcard pattern the user did not quote ("*.log") is replaced by
// the names it matches, as Windows console programs do (command_words.h).
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// Writes UTF-8 text to `stream`. A Windows console gets it as UTF-16
// characters, whatever its code page; a file, a pipe or a POSIX terminal gets
// the UTF-8 bytes. Returns false when the write failed.
bool WriteText(std::FILE* stream, std::string_view utf8);

}  // namespace tesvon::batch
