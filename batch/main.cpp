// tesvon-batch: converts logs from the command line with the window's core.

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.h"
#include "batch/command_line.h"
#include "batch/console_dialogs.h"
#include "platform/line_file_writer.h"
#include "platform/messages.h"
#include "platform/version.h"

namespace {

// Standard output is checked once at the end, as coreutils do: a result
// that could not be written (a full disk, /dev/full) makes the run fail.
int CloseStandardOutput(int status, int earlierError) {
  int error = earlierError;
  if (std::fclose(stdout) != 0 && error == 0) error = errno;
  if (error == 0) return status;
  const std::string reason = tesvon::platform::DescribeError(error);
  std::fprintf(stderr, "tesvon-batch: 標準出力に書き込めませんでした。%s\n", reason.c_str());
  return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tesvon::batch;
  // An interrupted run leaves no temporary file beside the logs.
  tesvon::platform::InstallSignalCleanup();
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine line = ParseCommandLine(args);

  switch (line.action) {
    case Action::ShowHelp:
      std::fputs(UsageText().c_str(), stdout);
      return CloseStandardOutput(0, 0);
    case Action::ShowVersion:
      std::fwrite(tesvon::platform::VersionText.data(), 1,
                  tesvon::platform::VersionText.size(), stdout);
      std::fputc('\n', stdout);
      return CloseStandardOutput(0, 0);
    case Action::UsageError:
      std::fprintf(stderr, "tesvon-batch: %s\n%.*s\n%s\n", line.error.c_str(),
                   static_cast<int>(Synopsis.size()), Synopsis.data(),
                   "Try 'tesvon-batch --help' for more information.");
      return 2;
    case Action::Convert:
      break;
  }
  ConsoleDialogs dialogs(stdout, stderr);
  const int status = RunBatch(line, dialogs);
  return CloseStandardOutput(status, dialogs.outputError());
}
