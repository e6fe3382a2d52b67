#pragma once
// The Dialogs of the batch tool, one per log (or per export of a log): the
// core's messages are kept as lines, to be printed together once the log is
// done, so that logs converted at the same time never mix their lines.
// Failures (Critical) go to standard error after "tesvon-batch: ", results
// to standard output.

#include <string>
#include <string_view>
#include <vector>

#include "ui/dialogs.h"

namespace tesvon::batch {

enum class Stream { Out, Err };

struct MessageLine {
  Stream stream;
  std::string text;  // without the line end
  bool operator==(const MessageLine&) const = default;
};

class LogMessages : public ui::Dialogs {
 public:
  // Put before every result from now on (the log's path and ": " while it
  // loads, so that the summary says which log it counts).
  void SetResultPrefix(std::string prefix) { resultPrefix_ = std::move(prefix); }

  // A failure of the tool's own, not from the core.
  void AddFailure(std::string_view text);
  // A failure already told by a message.
  void MarkFailed() { failed_ = true; }
  // A result of the tool's own, on standard output.
  void AddResult(std::string_view text);
  // A file passed over as no log, which is no failure.
  void MarkSkipped() { skipped_ = true; }
  // A log of an archive whose outputs are up to date: neither read nor
  // written.
  void MarkUpToDate() { upToDate_ = true; }
  // Another collector's lines, after these.
  void Append(LogMessages&& other);

  const std::vector<MessageLine>& Lines() const { return lines_; }
  bool HasFailure() const { return failed_; }
  bool Skipped() const { return skipped_; }
  bool UpToDate() const { return upToDate_; }

 protected:
  void DoShowMessage(std::string_view text, ui::MessageIcon icon, std::string_view title) override;

 private:
  std::vector<MessageLine> lines_;
  std::string resultPrefix_;
  bool failed_ = false;
  bool skipped_ = false;
  bool upToDate_ = false;
};

}  // namespace tesvon::batch
