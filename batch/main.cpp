// tesvon-batch: converts logs from the command line with the window's core.

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.h"
#include "batch/command_line.h"
#include "batch/console_dialogs.h"
#include "batch/system_console.h"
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
  tesvon::batch::WriteText(stderr, "tesvon-batch: 標準出力に書き込めませんでした。" + reason + "\n");
  return status == 0 ? 1 : status;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tesvon::batch;
  // An interrupted run leaves no temporary file beside the logs.
  tesvon::platform::InstallSignalCleanup();
  const std::vector<std::string> utf8 = Utf8Arguments(argc, argv);
  const std::vector<std::string_view> args(utf8.begin(), utf8.end());
  const CommandLine line = ParseCommandLine(args);

  switch (line.action) {
    case Action::ShowHelp:
      WriteText(stdout, UsageText());
      return CloseStandardOutput(0, 0);
    case Action::ShowVersion:
      WriteText(stdout, std::string(tesvon::platform::VersionText) + "\n");
      return CloseStandardOutput(0, 0);
    case Action::UsageError:
      WriteText(stderr, "tesvon-batch: " + line.error + "\n" + std::string(Synopsis) +
                            "\nTry 'tesvon-batch --help' for more information.\n");
      return 2;
    case Action::Convert:
      break;
  }
  ConsoleDialogs dialogs(stdout, stderr);
  const int status = RunBatch(line, dialogs);
  return CloseStandardOutput(status, dialogs.outputError());
}
