#pragma once
// The dialogs of a window that records every message and answers the open
// dialog from a queue, so tests can drive the core and the window without a
// display.

#include <deque>
#include <span>
#include <string>
#include <vector>

#include "ui/dialogs.h"
#include "ui/file_picker.h"

namespace tesvon::testing {

class FakeDialogs : public ui::Dialogs, public ui::FilePicker {
 public:
  struct Message {
    std::string text;
    ui::MessageIcon icon;
    std::string title;
  };
  // A filter the open dialog was given, copied out of it.
  struct Filter {
    std::string description;
    std::vector<std::string> patterns;
    bool operator==(const Filter&) const = default;
  };
  struct OpenCall {
    std::vector<Filter> filters;
    std::string initialFolder;
  };

  std::vector<Message> messages;
  std::vector<OpenCall> openCalls;
  // Answers for ChooseOpenFile, oldest first; empty text (cancel) when none.
  std::deque<std::string> openAnswers;

  std::string ChooseOpenFile(std::span<const ui::FileFilter> filters,
                             std::string_view initialFolder) override {
    OpenCall call{{}, std::string(initialFolder)};
    for (const ui::FileFilter& filter : filters)
      call.filters.push_back(
          {std::string(filter.description),
           std::vector<std::string>(filter.patterns.begin(), filter.patterns.end())});
    openCalls.push_back(std::move(call));
    if (openAnswers.empty()) return {};
    std::string answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
  }

  // Text of the only message shown since the last Clear(); fails the
  // expectation with a readable value when there were none or several.
  std::string OnlyMessage() const {
    if (messages.size() != 1) {
      std::string text = "<";
      text += std::to_string(messages.size());
      text += " messages>";
      return text;
    }
    return messages.front().text;
  }

  void Clear() {
    messages.clear();
    openCalls.clear();
  }

 protected:
  void DoShowMessage(std::string_view text, ui::MessageIcon icon, std::string_view title) override {
    messages.push_back({std::string(text), icon, std::string(title)});
  }
};

}  // namespace tesvon::testing
