#include "batch/console.h"

#include <algorithm>
#include <cerrno>

#include "batch/system_console.h"
#include "batch/terminal.h"
#include "text/shown_name.h"
#include "text/terminal_width.h"

namespace tesvon::batch {

std::string ProgressLine(std::size_t k, std::size_t n, std::string_view log, int columns) {
  std::string head = "[";
  head.append(std::to_string(k)).append("/").append(std::to_string(n)).append("] ");
  // One column stays free: a line that fills the last column wraps on some
  // terminals.
  const int room = columns - 1 - static_cast<int>(head.size());
  if (text::TextColumns(log) <= room) return head + std::string(log);
  constexpr std::string_view Cut = "...";
  const int keep = room - static_cast<int>(Cut.size());
  if (keep <= 0) return head.substr(0, static_cast<std::size_t>(std::max(columns - 1, 0)));
  // Keep the end of the path, which names the file.
  return head + std::string(Cut) + std::string(log.substr(text::TailWithin(log, keep)));
}

void Console::Print(const std::vector<MessageLine>& lines) {
  if (lines.empty()) return;
  Erase();
  for (const MessageLine& line : lines) {
    std::FILE* stream = line.stream == Stream::Err ? err_ : out_;
    const bool ok = WriteText(stream, line.text + "\n") && std::fflush(stream) == 0;
    if (!ok && stream == out_ && outError_ == 0) outError_ = errno != 0 ? errno : EIO;
  }
  Draw();
}

void Console::ShowProgress(std::size_t k, std::size_t n, std::string_view log) {
  if (!progress_) return;
  Erase();
  shown_ = ProgressLine(k, n, text::ShownName(log), TerminalColumns(err_));
  Draw();
}

void Console::EndProgress() {
  Erase();
  shown_.clear();
}

void Console::Erase() {
  if (shown_.empty()) return;
  // Back to the line's start, and clear to its end.
  WriteText(err_, "\r\x1b[K");
  std::fflush(err_);
}

void Console::Draw() {
  if (shown_.empty()) return;
  WriteText(err_, shown_);
  std::fflush(err_);
}

}  // namespace tesvon::batch
