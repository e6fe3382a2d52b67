// tesvon-batch: converts logs from the command line with the window's core.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.h"
#include "batch/command_line.h"
#include "batch/console_dialogs.h"
#include "platform/version.h"

int main(int argc, char** argv) {
  using namespace tesvon::batch;
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine line = ParseCommandLine(args);

  switch (line.action) {
    case Action::ShowHelp:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case Action::ShowVersion:
      std::fwrite(tesvon::platform::VersionText.data(), 1,
                  tesvon::platform::VersionText.size(), stdout);
      std::fputc('\n', stdout);
      return 0;
    case Action::UsageError:
      std::fprintf(stderr, "tesvon-batch: %s\n%.*s\n%s\n", line.error.c_str(),
                   static_cast<int>(Synopsis.size()), Synopsis.data(),
                   "Try 'tesvon-batch --help' for more information.");
      return 2;
    case Action::Convert:
      break;
  }
  ConsoleDialogs dialogs(stdout, stderr);
  return RunBatch(line, dialogs);
}
