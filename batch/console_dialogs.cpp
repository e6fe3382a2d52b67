#include "batch/console_dialogs.h"

#include <cerrno>

#include "batch/system_console.h"

namespace tesvon::batch {

std::string ConsoleDialogs::ChooseOpenFile(std::string_view, std::string_view) {
  return {};
}

void ConsoleDialogs::DoShowMessage(std::string_view text,
                                   platform::MessageIcon icon,
                                   std::string_view /*title*/) {
  std::FILE* stream = icon == platform::MessageIcon::Critical ? err_ : out_;
  WriteText(stream, std::string(text) + "\n");
  // Flushed line by line, so that results and failures keep their order when
  // both streams go to one terminal or one file.
  if (std::fflush(stream) != 0 && stream == out_ && outputError_ == 0)
    outputError_ = errno;
}

}  // namespace tesvon::batch
