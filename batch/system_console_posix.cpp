/*
 * On POSIX, argv's bytes are taken as the UTF-8 arguments, and text is written unchanged.
 */
#include "batch/system_console.h"

namespace tesvon::batch {

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  // With argc 0 no program name is skipped, so the list is empty.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool WriteText(std::FILE* stream, std::string_view utf8) {
  return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size();
}

}  // namespace tesvon::batch
