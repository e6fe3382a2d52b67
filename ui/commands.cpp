/*
 * Carries out the window's commands. Run maps each Command to one function, and each load or
 * export function calls the matching core function, then hands its outcome to Tell. Tell turns
 * that outcome into one message through Dialogs. Program holds the state the commands share, and
 * OpenLog updates its lastFolder before loading into its store.
 */
#include "ui/commands.h"

#include "export/html_page.h"
#include "export/reverse_text.h"
#include "log/log_loader.h"
#include "platform/folders.h"
#include "ui/form.h"
#include "ui/messages.h"

namespace tesvon::ui {

Window::~Window() = default;

// A command missing from this switch leaves it and counts as no work.
bool IsWork(Command command) {
  switch (command) {
    case Command::OpenLog:
    case Command::ExportReverseText:
    case Command::ExportHtmlDescending:
    case Command::ExportHtmlAscending:
      return true;
    case Command::None:
    case Command::Exit:
    case Command::HelpContents:
    case Command::About:
      break;
  }
  return false;
}

void Run(Command command, Program& program, Dialogs& dialogs, FilePicker& picker, Window& window) {
  // The exports only read the store; OpenLog takes the whole Program because it also changes
  // lastFolder.
  const log::LogStore& store = program.store;
  switch (command) {
    case Command::None:
      return;
    case Command::OpenLog:
      OpenLog(program, picker, dialogs);
      return;
    case Command::ExportReverseText:
      ExportReverseText(store, dialogs);
      return;
    case Command::ExportHtmlDescending:
      // The width goes on as the field's raw text, unchecked here.
      ExportHtml(store, exporting::HtmlOrder::Descending, window.ControlText(LineWidthField),
                 dialogs);
      return;
    case Command::ExportHtmlAscending:
      ExportHtml(store, exporting::HtmlOrder::Ascending, window.ControlText(LineWidthField),
                 dialogs);
      return;
    case Command::Exit:
      // No question is asked and nothing is saved.
      window.Close();
      return;
    case Command::HelpContents:
      ShowHelpContents(dialogs, window.Caption(), window.Documents());
      return;
    case Command::About:
      ShowVersion(dialogs);
      return;
  }
}

std::string StartFolder(std::string_view asked, std::string_view last, std::string_view home,
                        bool (*isFolder)(std::string_view)) {
  // Names are tried in order, and isFolder is called only up to the first hit and never for an
  // empty name. For example, if asked is not a folder, last is empty and home is a folder, the
  // result is home.
  for (const std::string_view folder : {asked, last, home})
    if (!folder.empty() && isFolder(folder)) return std::string(folder);
  return {};
}

void OpenLog(Program& program, FilePicker& picker, Dialogs& dialogs) {
  const std::string start =
      StartFolder(OpenFolder, program.lastFolder, platform::HomeFolder(), platform::IsFolder);
  const std::string path = picker.ChooseOpenFile(OpenFilters, start);
  // An empty path is a cancelled dialog, so this returns before lastFolder is touched.
  if (path.empty()) return;
  // Remembered whether or not the file turns out to be a log: the user was
  // there, and the next file is likely beside it.
  program.lastFolder = platform::FolderOf(path);
  // Going through this file's LoadLogFile rather than log::LoadLogFile is what shows the outcome
  // to the user.
  LoadLogFile(program.store, path, dialogs);
}

log::LoadOutcome LoadLogFile(log::LogStore& store, const std::string& path, Dialogs& dialogs) {
  // The outcome is returned as well as told, so a caller can still act on it.
  log::LoadOutcome outcome = log::LoadLogFile(store, path);
  Tell(outcome, dialogs);
  return outcome;
}

exporting::ExportOutcome ExportHtml(const log::LogStore& store, exporting::HtmlOrder order,
                                    std::string_view widthText, Dialogs& dialogs) {
  exporting::ExportOutcome outcome = exporting::ExportHtml(store, order, widthText);
  Tell(outcome, dialogs);
  return outcome;
}

exporting::ExportOutcome ExportHtml(const log::LogStore& store, exporting::HtmlOrder order,
                                    std::string_view widthText, const exporting::OutputFile& output,
                                    Dialogs& dialogs) {
  exporting::ExportOutcome outcome = exporting::ExportHtml(store, order, widthText, output);
  Tell(outcome, dialogs);
  return outcome;
}

exporting::ExportOutcome ExportReverseText(const log::LogStore& store, Dialogs& dialogs) {
  exporting::ExportOutcome outcome = exporting::ExportReverseText(store);
  Tell(outcome, dialogs);
  return outcome;
}

exporting::ExportOutcome ExportReverseText(const log::LogStore& store,
                                           const exporting::OutputFile& output, Dialogs& dialogs) {
  exporting::ExportOutcome outcome = exporting::ExportReverseText(store, output);
  Tell(outcome, dialogs);
  return outcome;
}

void ShowHelpContents(Dialogs& dialogs, std::string_view caption, std::string_view documents) {
  dialogs.ShowMessage(HelpText(documents), MessageIcon::Information, caption);
}

void ShowVersion(Dialogs& dialogs) { dialogs.ShowMessage(VersionText); }

void Tell(const log::LoadOutcome& outcome, Dialogs& dialogs) {
  // A LoadOutcome tests true when the file loaded; documents and lines are used only then, and
  // path and error otherwise.
  if (outcome)
    dialogs.ShowMessage(LoadSummaryText(outcome.documents, outcome.lines));
  else
    dialogs.ShowMessage(UnreadableText(outcome.path, outcome.error), MessageIcon::Critical);
}

void Tell(const exporting::ExportOutcome& outcome, Dialogs& dialogs) {
  // Each result is one message. Written names what was written (outcome.shown), NothingLoaded
  // needs no detail, and the two failures carry the Critical icon, with NotWritten naming the file
  // and the error.
  switch (outcome.result) {
    case exporting::ExportOutcome::Written:
      dialogs.ShowMessage(WrittenText(outcome.shown));
      return;
    case exporting::ExportOutcome::NothingLoaded:
      dialogs.ShowMessage(NothingLoadedText);
      return;
    case exporting::ExportOutcome::WidthRefused:
      dialogs.ShowMessage(WidthRefusedText(), MessageIcon::Critical);
      return;
    case exporting::ExportOutcome::NotWritten:
      dialogs.ShowMessage(NotWrittenText(outcome.shown, outcome.error), MessageIcon::Critical);
      return;
  }
}

}  // namespace tesvon::ui
