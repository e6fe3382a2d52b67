#include "batch/console_dialogs.h"

#include <cerrno>

namespace tesvon::batch {

std::string ConsoleDialogs::ChooseOpenFile(std::string_view, std::string_view) {
  return {};
}

void ConsoleDialogs::DoShowMessage(std::string_view text,
                                   platform::MessageIcon icon,
                                   std::string_view /*title*/) {
  std::FILE* stream = icon == platform::MessageIcon::Critical ? err_ : out_;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fputc('\n', stream);
  // Flushed line by line, so that results and failures keep their order when
  // both streams go to one terminal or one file.
  if (std::fflush(stream) != 0 && stream == out_ && outputError_ == 0)
    outputError_ = errno;
}

}  // namespace tesvon::batch
