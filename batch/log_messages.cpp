/*
 * Collects a log's messages as lines tagged with their stream, and remembers whether any was a
 * failure, so the lines can be printed together later.
 */
#include "batch/log_messages.h"

#include <iterator>

#include "batch/batch_texts.h"

namespace tesvon::batch {

void LogMessages::AddFailure(std::string_view text) {
  lines_.push_back({Stream::Err, std::string(texts::ErrorPrefix) + std::string(text)});
  failed_ = true;
}

void LogMessages::AddResult(std::string_view text) {
  lines_.push_back({Stream::Out, std::string(text)});
}

void LogMessages::Append(LogMessages&& other) {
  lines_.insert(lines_.end(), std::make_move_iterator(other.lines_.begin()),
                std::make_move_iterator(other.lines_.end()));
  failed_ = failed_ || other.failed_;
  // The moved-from lines are cleared, so appending the same collector twice adds no lines again.
  other.lines_.clear();
}

void LogMessages::DoShowMessage(std::string_view text, ui::MessageIcon icon,
                                std::string_view /*title*/) {
  if (icon == ui::MessageIcon::Critical)
    AddFailure(text);
  else
    lines_.push_back({Stream::Out, resultPrefix_ + std::string(text)});
}

}  // namespace tesvon::batch
