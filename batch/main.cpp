// tesvon-batch: converts logs from the command line with the window's core.

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.h"
#include "batch/batch_texts.h"
#include "batch/command_line.h"
#include "batch/console.h"
#include "batch/help.h"
#include "batch/system_console.h"
#include "batch/terminal.h"
#include "batch/translations.h"
#include "platform/line_file_writer.h"
#include "platform/project_version.h"
#include "platform/standard_files.h"
#include "platform/user_language.h"
#include "ui/messages.h"

namespace {

void Write(std::string_view text, std::FILE* stream) { tesvon::batch::WriteText(stream, text); }

// Standard output is checked once at the end, as coreutils do: a result
// that could not be written (a full disk, /dev/full) makes the run fail.
int CloseStandardOutput(int status, int earlierError) {
  using namespace tesvon::batch;
  int error = earlierError;
  if (std::fclose(stdout) != 0 && error == 0) error = errno;
  if (error == 0) return status;
  Write(texts::ErrorPrefix, stderr);
  Write(texts::StdoutFailed, stderr);
  Write(tesvon::ui::DescribeError(error), stderr);
  Write("\n", stderr);
  return status == 0 ? 1 : status;
}

int UsageError(const std::string& reason) {
  using namespace tesvon::batch;
  Write(texts::ErrorPrefix, stderr);
  Write(reason, stderr);
  Write("\n", stderr);
  Write(Tr(texts::Synopsis), stderr);
  Write("\n", stderr);
  Write(Tr(texts::TryHelp), stderr);
  Write("\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tesvon::batch;
  // Before any file is opened: an output file must never take the place of
  // a closed standard output or error, or messages would end up in it. A
  // standard output that was closed still fails the run, as its results
  // are lost.
  const tesvon::platform::MissingStandardFiles missing =
      tesvon::platform::OpenMissingStandardFiles();
  const int outLost = missing.output ? EBADF : 0;
  // An interrupted run leaves no temporary file beside the logs.
  tesvon::platform::InstallSignalCleanup();
  // How the tool is used is told in the user's language; what it did to
  // logs and files is told in the product's Japanese, as the window does.
  UseJapanese(tesvon::platform::IsJapaneseUser());
  const std::vector<std::string> utf8 = Utf8Arguments(argc, argv);
  const std::vector<std::string_view> args(utf8.begin(), utf8.end());
  const CommandLine line = ParseCommandLine(args);

  switch (line.action) {
    case Action::ShowHelp:
      Write(Tr(texts::Synopsis), stdout);
      Write("\n", stdout);
      Write(HelpText(), stdout);
      return CloseStandardOutput(0, outLost);
    case Action::ShowVersion:
      Write(texts::Program, stdout);
      Write(" ", stdout);
      Write(tesvon::platform::ProjectVersion, stdout);
      Write("\n", stdout);
      return CloseStandardOutput(0, outLost);
    case Action::UsageError:
      return UsageError(line.error);
    case Action::Convert:
      break;
  }
  const RunPlan plan = MakePlan(line);
  if (!plan.error.empty()) return UsageError(plan.error);
  if (!plan.stop.empty()) {
    Write(texts::ErrorPrefix, stderr);
    Write(plan.stop, stderr);
    Write("\n", stderr);
    return 2;
  }

  Console console(stdout, stderr, plan.logs.size() > 1 && IsTerminal(stderr));
  const int status = RunBatch(line, plan, console);
  return CloseStandardOutput(status, outLost != 0 ? outLost : console.OutError());
}
