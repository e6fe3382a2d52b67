#pragma once
// The Dialogs of the batch tool: every message becomes one line, failures
// (Critical) on standard error and everything else on standard output.
// There is nobody to answer an open dialog, so it always reports a cancel.

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/dialogs.h"

namespace tesvon::batch {

class ConsoleDialogs : public platform::Dialogs {
 public:
  // The streams must stay open while this object is used.
  ConsoleDialogs(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

  std::string ChooseOpenFile(std::string_view filter,
                             std::string_view initialFolder) override;

  // The errno value of the first line that could not be written to the
  // results stream; 0 while every line went out.
  int outputError() const { return outputError_; }

 protected:
  void DoShowMessage(std::string_view text, platform::MessageIcon icon,
                     std::string_view title) override;

 private:
  std::FILE* out_;
  std::FILE* err_;
  int outputError_ = 0;
};

}  // namespace tesvon::batch
