#pragma once
// The window's commands, whatever toolkit shows the window. Each runs on the
// program's state, the one store of the loaded log, calls the core and puts
// its outcome into words through the dialog seam; each runs to its end, and
// no other starts meanwhile (CommandTurn).

#include <string>
#include <string_view>

#include "export/html_order.h"
#include "export/output_file.h"
#include "log/load_outcome.h"
#include "log/log_store.h"
#include "ui/dialogs.h"
#include "ui/file_picker.h"

namespace tesvon::ui {

// Where the open dialog is asked to start.
inline constexpr std::string_view OpenFolder = "a:\\home\\";

// The program's state, kept from start-up until the program ends: the one
// store of the loaded log, and what the open dialog remembers, the folder of
// the file chosen in it last (empty before the first).
struct Program {
  log::LogStore store;
  std::string lastFolder;
};

// Where the open dialog starts: `asked` when it is a folder, else `last`
// when it still is one (a user opening several logs from one folder should
// not have to walk there again for each), else `home`; empty, which leaves
// the choice to the dialog, when none is a folder. An empty name is never
// looked at: it would be the current folder.
std::string StartFolder(std::string_view asked, std::string_view last, std::string_view home,
                        bool (*isFolder)(std::string_view));

enum class Command {
  None,  // a control whose clicks run nothing
  OpenLog,
  ExportReverseText,
  ExportHtmlDescending,
  ExportHtmlAscending,
  Exit,
  HelpContents,
  About,
};

// What a command needs of the window it runs in.
class Window {
 public:
  virtual ~Window();
  // The current text of the control named `control`.
  virtual std::string ControlText(std::string_view control) const = 0;
  // The window's current caption.
  virtual std::string Caption() const = 0;
  // The documents the help sends the user to, as the user asks for them:
  // what comes with the program differs from one system to the next.
  virtual std::string_view Documents() const = 0;
  // Closes the window, which ends the program.
  virtual void Close() = 0;
};

// Whether the command does work the user waits for (a load, an export), so
// that the window shows itself busy while it runs; help, version and exit
// are no work.
bool IsWork(Command command);

// Runs `command` for `window`. The HTML exports read the width from the
// form's line width field at the moment they run: the field is the width's
// only home.
void Run(Command command, Program& program, Dialogs& dialogs, FilePicker& picker, Window& window);

// Whether one of a window's commands is running; the window keeps one.
class CommandTurns {
 public:
  bool Running() const { return running_; }

 private:
  friend class CommandTurn;
  bool running_ = false;
};

// One command at a time. A command that shows a dialog waits in a nested
// event loop, which may deliver a click or a key meant for the window; the
// command it asks for must not start on the state the first one is still
// working on, so a front-end takes a turn before it runs a command and runs
// it only when the turn is granted. A command refused is dropped, as a click
// on a window that takes no input is; it does not wait for its turn.
class CommandTurn {
 public:
  explicit CommandTurn(CommandTurns& turns) : turns_(turns), granted_(!turns.running_) {
    if (granted_) turns_.running_ = true;
  }
  ~CommandTurn() {
    if (granted_) turns_.running_ = false;
  }
  CommandTurn(const CommandTurn&) = delete;
  CommandTurn& operator=(const CommandTurn&) = delete;

  // False when another command still runs: this one must not.
  bool Granted() const { return granted_; }

 private:
  CommandTurns& turns_;
  bool granted_;
};

// The open command: asks for a file (OpenFilters), starting in StartFolder
// (OpenFolder, the folder chosen last, the user's home), remembers the
// file's folder and loads it as LoadLogFile does. A cancelled dialog changes
// nothing and shows nothing.
void OpenLog(Program& program, FilePicker& picker, Dialogs& dialogs);

// Loads `path` (log::LoadLogFile) and tells the outcome: the summary
// LoadSummaryText, or UnreadableText as a failure.
log::LoadOutcome LoadLogFile(log::LogStore& store, const std::string& path, Dialogs& dialogs);

// The exports (exporting::ExportHtml, exporting::ExportReverseText), each
// outcome told in one message.
exporting::ExportOutcome ExportHtml(const log::LogStore& store, exporting::HtmlOrder order,
                                    std::string_view widthText, Dialogs& dialogs);
exporting::ExportOutcome ExportHtml(const log::LogStore& store, exporting::HtmlOrder order,
                                    std::string_view widthText, const exporting::OutputFile& output,
                                    Dialogs& dialogs);
exporting::ExportOutcome ExportReverseText(const log::LogStore& store, Dialogs& dialogs);
exporting::ExportOutcome ExportReverseText(const log::LogStore& store,
                                           const exporting::OutputFile& output, Dialogs& dialogs);

// HelpText naming `documents`, as information, under the window's current
// caption.
void ShowHelpContents(Dialogs& dialogs, std::string_view caption, std::string_view documents);

// VersionText under AppTitle.
void ShowVersion(Dialogs& dialogs);

// An outcome in words: one message, with the Critical icon for a failure.
void Tell(const log::LoadOutcome& outcome, Dialogs& dialogs);
void Tell(const exporting::ExportOutcome& outcome, Dialogs& dialogs);

}  // namespace tesvon::ui
