#pragma once
// The batch tool's two streams: the lines of each finished log, and, on a
// terminal, one progress line that is kept updated and erased at the end.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batch/log_messages.h"

namespace tesvon::batch {

class Console {
 public:
  // The streams must stay open while this object is used. With `progress`
  // false no progress line is ever written.
  Console(std::FILE* out, std::FILE* err, bool progress)
      : out_(out), err_(err), progress_(progress) {}

  // Writes the lines in their order, each flushed at once, so that results
  // and failures keep their order when both streams reach one file.
  void Print(const std::vector<MessageLine>& lines);

  // Shows "[k/n] log" in place of the previous progress line.
  void ShowProgress(std::size_t k, std::size_t n, std::string_view log);
  // Erases the progress line.
  void EndProgress();

  // The errno value of the first line that could not be written to
  // standard output; 0 while every line went out.
  int OutError() const { return outError_; }

 private:
  void Erase();
  void Draw();

  std::FILE* out_;
  std::FILE* err_;
  bool progress_;
  std::string shown_;  // the progress line on screen, empty when none
  int outError_ = 0;
};

// The progress text for a terminal of `columns` columns: "[k/n] log", the
// log's path cut at its start (after "...") so that the line, counted as
// text::TextColumns counts a terminal's columns, leaves the last column free
// and never wraps.
std::string ProgressLine(std::size_t k, std::size_t n, std::string_view log, int columns);

}  // namespace tesvon::batch
