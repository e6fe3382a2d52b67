#include "batch/console.h"

#include <cerrno>

#include "batch/system_console.h"
#include "batch/terminal.h"
#include "text/shown_name.h"

namespace tesvon::batch {
namespace {

// Columns a UTF-8 character takes on a terminal: East Asian wide and
// full-width characters take two. Close enough for keeping one line short.
int CharColumns(char32_t c) {
  if (c < 0x1100) return 1;
  if (c >= 0xFF61 && c <= 0xFFDC) return 1;  // half-width katakana and forms
  if ((c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
      (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000)
    return 2;
  return 1;
}

// The characters of a UTF-8 text with their byte offsets; a stray byte
// counts as one character of its own.
struct Char {
  std::size_t offset;
  int columns;
};

std::vector<Char> Chars(std::string_view text) {
  std::vector<Char> chars;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    char32_t c = length == 1 ? b : b & (0x3F >> (length - 1));
    std::size_t n = 1;
    for (; n < length && i + n < text.size(); ++n)
      c = (c << 6) | (static_cast<unsigned char>(text[i + n]) & 0x3F);
    chars.push_back({i, CharColumns(c)});
    i += n;
  }
  return chars;
}

}  // namespace

std::string ProgressLine(std::size_t k, std::size_t n, std::string_view log, int columns) {
  std::string head = "[";
  head.append(std::to_string(k)).append("/").append(std::to_string(n)).append("] ");
  // One column stays free: a line that fills the last column wraps on some
  // terminals.
  const int room = columns - 1 - static_cast<int>(head.size());
  const std::vector<Char> chars = Chars(log);
  int width = 0;
  for (const Char& c : chars) width += c.columns;
  if (width <= room) return head + std::string(log);
  constexpr std::string_view Cut = "...";
  const int keep = room - static_cast<int>(Cut.size());
  if (keep <= 0) return head.substr(0, static_cast<std::size_t>(std::max(columns - 1, 0)));
  // Keep the end of the path, which names the file.
  std::size_t from = log.size();
  int kept = 0;
  for (auto c = chars.rbegin(); c != chars.rend() && kept + c->columns <= keep; ++c) {
    kept += c->columns;
    from = c->offset;
  }
  return head + std::string(Cut) + std::string(log.substr(from));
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
