// The toolkit-neutral half of the window: the form's tables hold together,
// each command does what its entry says through any window, and every
// outcome of the core is put into the words the user has always read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/file_errors.h"
#include "platform/folders.h"
#include "platform/utf8_paths.h"
#include "tests/core/log_fixtures.h"
#include "tests/fake_dialogs.h"
#include "tests/test_files.h"
#include "ui/commands.h"
#include "ui/form.h"

namespace tesvon::ui {
namespace {

using testing::FakeDialogs;

// A window of no toolkit: the width field's text, the caption and the
// documents as set, and whether it was closed.
class FakeWindow : public Window {
 public:
  std::string width = "50";
  std::string caption = "トルメア";
  std::string documents = "man tesvon";
  std::vector<std::string> asked;
  bool closed = false;

  std::string ControlText(std::string_view control) const override {
    const_cast<FakeWindow*>(this)->asked.emplace_back(control);
    return control == LineWidthField ? width : std::string();
  }
  std::string Caption() const override { return caption; }
  std::string_view Documents() const override { return documents; }
  void Close() override { closed = true; }
};

TEST(FormTest, NamesAreUniqueAndTheTabOrderHasNoGapOrTwin) {
  std::set<std::string_view> names{frmMain.name};
  std::vector<int> tabIndexes;
  for (const Control& control : frmMain.controls) {
    EXPECT_TRUE(names.insert(control.name).second) << control.name;
    if (control.tabIndex != NoTabStop) tabIndexes.push_back(control.tabIndex);
  }
  for (const Menu& menu : frmMain.menus) {
    EXPECT_TRUE(names.insert(menu.name).second) << menu.name;
    for (const MenuEntry& entry : menu.entries)
      EXPECT_TRUE(names.insert(entry.name).second) << entry.name;
  }
  std::sort(tabIndexes.begin(), tabIndexes.end());
  for (std::size_t i = 0; i < tabIndexes.size(); ++i) EXPECT_EQ(tabIndexes[i], static_cast<int>(i));
}

// The letter after "&" in a caption, or 0 when it has no access key.
char AccessKey(std::string_view caption) {
  const auto at = caption.find('&');
  return at == std::string_view::npos || at + 1 == caption.size() ? 0 : caption[at + 1];
}

TEST(FormTest, MenusHaveOneAccessKeyEachAndNoTwoEntriesOfAMenuShareOne) {
  std::set<char> menuKeys;
  for (const Menu& menu : frmMain.menus) {
    EXPECT_NE(AccessKey(menu.caption), 0) << menu.caption;
    EXPECT_TRUE(menuKeys.insert(AccessKey(menu.caption)).second) << menu.caption;
    std::set<char> keys;
    for (const MenuEntry& entry : menu.entries) {
      if (entry.IsSeparator()) {
        EXPECT_EQ(entry.command, Command::None) << entry.name;
        EXPECT_EQ(entry.shortcut, NoShortcut) << entry.name;
        continue;
      }
      EXPECT_NE(AccessKey(entry.caption), 0) << entry.caption;
      EXPECT_TRUE(keys.insert(AccessKey(entry.caption)).second) << entry.caption;
    }
  }
  // No control has an access key.
  for (const Control& control : frmMain.controls)
    EXPECT_EQ(control.caption.find('&'), std::string_view::npos) << control.name;
}

TEST(FormTest, EveryCommandIsReachedFromExactlyOnePlace_andTheWidthFieldExists) {
  std::vector<Command> reached;
  bool widthField = false;
  for (const Control& control : frmMain.controls) {
    if (control.click != Command::None) reached.push_back(control.click);
    widthField =
        widthField || (control.name == LineWidthField && control.kind == ControlKind::TextBox);
  }
  for (const Menu& menu : frmMain.menus)
    for (const MenuEntry& entry : menu.entries)
      if (entry.command != Command::None) reached.push_back(entry.command);
  std::sort(reached.begin(), reached.end());
  EXPECT_EQ(reached,
            (std::vector<Command>{Command::OpenLog, Command::ExportReverseText,
                                  Command::ExportHtmlDescending, Command::ExportHtmlAscending,
                                  Command::Exit, Command::HelpContents, Command::About}));
  EXPECT_TRUE(widthField);
}

// The user's documents walk through the window by its captions; a caption
// changed in the form and not in them would send users looking for a button
// that is not there.
TEST(FormTest, TheUsersDocumentsNameTheButtonsAndTheOpenEntryAsTheFormDoes) {
#ifndef TESVON_SOURCE_DIR
  GTEST_SKIP() << "the documents are read where the sources are, on the build machine";
#else
  std::vector<std::string> captions;
  for (const Control& control : frmMain.controls)
    if (control.kind == ControlKind::CommandButton) captions.emplace_back(control.caption);
  const std::string_view open = frmMain.menus[0].entries[0].caption;
  ASSERT_EQ(frmMain.menus[0].entries[0].command, Command::OpenLog);
  captions.emplace_back(open.substr(0, open.find('(')));  // without "(&O)"
  for (const char* document :
       {"README.md", "README.ja.md", "packaging/man/tesvon.1", "packaging/man/ja/tesvon.1",
        "packaging/windows/README-Windows.txt"}) {
    const std::string text = testing::ReadFile(std::string(TESVON_SOURCE_DIR) + "/" + document);
    ASSERT_NE(text, "<missing>") << document;
    for (const std::string& caption : captions)
      EXPECT_NE(text.find(caption), std::string::npos) << document << " lacks " << caption;
  }
#endif
}

TEST(TwipsToPixelsTest, FifteenTwipsAPixelAtTheDesignDpi_andTheNearestPixelElsewhere) {
  struct Case {
    int twips, dpi, pixels;
  };
  for (const Case& c : {
           Case{3255, DesignDpi, 217}, Case{1770, DesignDpi, 118}, Case{45, DesignDpi, 3},
           Case{7, DesignDpi, 0},  // 0.47
           Case{8, DesignDpi, 1},  // 0.53
           Case{3255, 120, 271},   // 271.25
           Case{3255, 144, 326},   // 325.5: a half goes up
           Case{3465, 144, 347},   // 346.5
           Case{375, 192, 50}, Case{1440, 72, 72}, Case{0, 144, 0}, Case{-120, 144, -12},
           Case{-5, 144, -1},                 // -0.5: a half goes away from zero
           Case{-4, 144, 0},                  // -0.4
           Case{2000000000, 480, 666666667},  // past int while scaled
       }) {
    EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
  }
  // The form was drawn on whole pixels at the design DPI: every place there
  // is its twips over 15, as the window has always shown it.
  for (const Control& control : frmMain.controls)
    for (const int twips :
         {control.bounds.left, control.bounds.top, control.bounds.width, control.bounds.height})
      EXPECT_EQ(TwipsToPixels(twips, DesignDpi) * 15, twips) << control.name;
}

TEST(TabOrderTest, ByTabIndex_withoutTheControlsThatTakeNoFocus_theFirstFocusedAtStart) {
  std::vector<std::string_view> names;
  for (const std::size_t i : TabOrder(frmMain)) names.push_back(frmMain.controls[i].name);
  // The three buttons from the top, then the width field; never the label.
  EXPECT_EQ(names, (std::vector<std::string_view>{"Command1", "Command4", "Command5", "Text1"}));

  struct Case {
    const char* what;
    std::vector<int> tabIndexes;  // of the controls, in the table's order
    std::vector<std::size_t> order;
  };
  const std::vector<Case> cases = {
      {"the table's order is not the tab order", {2, 0, NoTabStop, 1}, {1, 3, 0}},
      {"gaps in the indexes", {7, NoTabStop, 3}, {2, 0}},
      {"a tie keeps the table's order", {1, 0, 1}, {1, 0, 2}},
      {"nothing takes the focus", {NoTabStop, NoTabStop}, {}},
      {"no controls", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Control> controls;
    for (const int tab : c.tabIndexes)
      controls.push_back({"c",
                          ControlKind::CommandButton,
                          "",
                          {0, 0, 15, 15},
                          tab,
                          TextAlign::Center,
                          Command::None});
    const Form form{"f", "", {15, 15}, controls, {}};
    EXPECT_EQ(TabOrder(form), c.order) << c.what;
  }
}

TEST(OpenFiltersTest, TheOpenDialogListsEveryFileUnderTheDescriptionUsersKnow) {
  ASSERT_EQ(std::size(OpenFilters), 1u);
  EXPECT_EQ(OpenFilters[0].description, "すべてのﾌｧｲﾙ (*.*)");
  EXPECT_EQ(
      std::vector<std::string_view>(OpenFilters[0].patterns.begin(), OpenFilters[0].patterns.end()),
      std::vector<std::string_view>{"*.*"});
  // No toolkit's separators in it: each front-end writes its own.
  for (const char separator : {'|', ';', '\0'}) {
    EXPECT_EQ(OpenFilters[0].description.find(separator), std::string_view::npos);
    EXPECT_EQ(OpenFilters[0].patterns[0].find(separator), std::string_view::npos);
  }
}

TEST(CommandTurnTest, OneTurnAtATime_aRefusedTurnLeavesTheRunningOneAlone) {
  CommandTurns turns;
  EXPECT_FALSE(turns.Running());
  {
    const CommandTurn first(turns);
    EXPECT_TRUE(first.Granted());
    EXPECT_TRUE(turns.Running());
    {
      const CommandTurn second(turns);
      EXPECT_FALSE(second.Granted());
    }
    EXPECT_TRUE(turns.Running());
    const CommandTurn third(turns);
    EXPECT_FALSE(third.Granted());
  }
  EXPECT_FALSE(turns.Running());
  const CommandTurn later(turns);
  EXPECT_TRUE(later.Granted());
}

// A front-end as both windows run their commands, with a message box whose
// own event loop delivers the clicks that reach the window while it is up.
class TurnTakingWindow : public FakeDialogs {
 public:
  FakeWindow window;
  Program program;
  CommandTurns turns;
  std::vector<Command> whileShown;  // clicked while the next message is up
  bool throwWhileShown = false;

  void Click(Command command) {
    const CommandTurn turn(turns);
    if (!turn.Granted()) return;
    ui::Run(command, program, *this, *this, window);
  }

 protected:
  void DoShowMessage(std::string_view text, MessageIcon icon, std::string_view title) override {
    FakeDialogs::DoShowMessage(text, icon, title);
    const std::vector<Command> clicks = std::exchange(whileShown, {});
    for (const Command command : clicks) Click(command);
    if (throwWhileShown) throw std::runtime_error("the box failed");
  }
};

TEST(CommandTurnTest, CommandsAskedForWhileOneShowsItsMessage_areDropped) {
  testing::TempDir dir("tesvon turns");
  const std::string path = dir.File("会議室.txt");
  testing::WriteFile(
      path, testing::Log({"001   ABC12345  03/14  1200 最初の文書", testing::KeyLine(), "x"}));
  TurnTakingWindow front;
  front.openAnswers.push_back(path);
  front.whileShown = {Command::OpenLog, Command::ExportReverseText, Command::About, Command::Exit};
  front.Click(Command::OpenLog);
  EXPECT_EQ(front.OnlyMessage(), "1 文書　3　行　読込ました");
  EXPECT_EQ(front.openCalls.size(), 1u);
  EXPECT_FALSE(testing::FileExists(path + ".R"));
  EXPECT_FALSE(front.window.closed);
  EXPECT_FALSE(front.turns.Running());

  // Done: the next click runs.
  front.Clear();
  front.Click(Command::ExportReverseText);
  EXPECT_EQ(front.OnlyMessage(), path + ".Rを作成しました");

  // A command that ends in an exception gives its turn back too.
  front.Clear();
  front.throwWhileShown = true;
  EXPECT_THROW(front.Click(Command::About), std::runtime_error);
  EXPECT_FALSE(front.turns.Running());
  front.throwWhileShown = false;
  front.Clear();
  front.Click(Command::About);
  EXPECT_EQ(front.OnlyMessage(), VersionText);
}

// Every outcome in its words, with its icon and the title every message
// without its own bears.
TEST(TellTest, EachOutcomeHasItsMessage) {
  using exporting::ExportOutcome;
  struct Case {
    const char* what;
    std::function<void(Dialogs&)> tell;
    std::string text;
    MessageIcon icon;
  };
  const std::vector<Case> cases = {
      {"loaded",
       [](Dialogs& d) {
         Tell(log::LoadOutcome{"/x/a.log", 0, 5, 27}, d);
       },
       "5 文書　27　行　読込ました", MessageIcon::None},
      {"loaded, nothing in it",
       [](Dialogs& d) {
         Tell(log::LoadOutcome{"/x/e.log", 0, 0, 0}, d);
       },
       "0 文書　0　行　読込ました", MessageIcon::None},
      {"not found",
       [](Dialogs& d) {
         Tell(log::LoadOutcome{"/x/ない.log", ENOENT, 0, 0}, d);
       },
       "/x/ない.logを読み込めませんでした。ファイルまたはフォルダが見つかりません。",
       MessageIcon::Critical},
      {"no regular file",
       [](Dialogs& d) {
         Tell(log::LoadOutcome{"/dev/zero", platform::NotRegularFile, 0, 0}, d);
       },
       "/dev/zeroを読み込めませんでした。通常のファイルではありません（パイプやデバイスは読み込め"
       "ません）。",
       MessageIcon::Critical},
      {"written",
       [](Dialogs& d) {
         Tell(ExportOutcome{ExportOutcome::Written, "/x/a.log.htm", 0}, d);
       },
       "/x/a.log.htmを作成しました", MessageIcon::None},
      {"nothing loaded",
       [](Dialogs& d) {
         Tell(ExportOutcome{ExportOutcome::NothingLoaded, {}, 0}, d);
       },
       "ファイルが読み込まれていません。", MessageIcon::None},
      {"width refused",
       [](Dialogs& d) {
         Tell(ExportOutcome{ExportOutcome::WidthRefused, {}, 0}, d);
       },
       "１行の文字数には 1 から 32766 までの整数を指定してください。", MessageIcon::Critical},
      {"not written",
       [](Dialogs& d) {
         Tell(ExportOutcome{ExportOutcome::NotWritten, "/x/a.log.R", ENOSPC}, d);
       },
       "/x/a.log.Rを作成できませんでした。ディスクの空き容量が足りません。", MessageIcon::Critical},
  };
  for (const Case& c : cases) {
    FakeDialogs dialogs;
    c.tell(dialogs);
    ASSERT_EQ(dialogs.messages.size(), 1u) << c.what;
    EXPECT_EQ(dialogs.messages[0].text, c.text) << c.what;
    EXPECT_EQ(dialogs.messages[0].icon, c.icon) << c.what;
    EXPECT_EQ(dialogs.messages[0].title, "Tesvon") << c.what;
  }
}

TEST(RunTest, SmallCommandsUseTheWindowAndNoFile) {
  FakeDialogs dialogs;
  FakeWindow window;
  Program program;

  window.caption = "別の題 & 名";
  window.documents = "README-Windows.txt";
  ui::Run(Command::HelpContents, program, dialogs, dialogs, window);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, HelpText("README-Windows.txt"));
  // The window's documents, in the help's last sentence.
  const std::string_view last =
      "\n\n詳しくは README-Windows.txt と tesvon-batch --help をご覧ください。";
  EXPECT_TRUE(dialogs.messages[0].text.ends_with(last)) << dialogs.messages[0].text;
  EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Information);
  EXPECT_EQ(dialogs.messages[0].title, "別の題 & 名");

  dialogs.Clear();
  ui::Run(Command::About, program, dialogs, dialogs, window);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, "Mivarel Ver0.1 Mar.14.1999");
  EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::None);
  EXPECT_EQ(dialogs.messages[0].title, "Tesvon");

  dialogs.Clear();
  EXPECT_FALSE(window.closed);
  ui::Run(Command::Exit, program, dialogs, dialogs, window);
  EXPECT_TRUE(window.closed);
  EXPECT_TRUE(dialogs.messages.empty());  // no question asked
  EXPECT_TRUE(dialogs.openCalls.empty());

  ui::Run(Command::None, program, dialogs, dialogs, window);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_TRUE(window.asked.empty());

  for (const Command c : {Command::HelpContents, Command::About, Command::Exit, Command::None})
    EXPECT_FALSE(IsWork(c));
  for (const Command c : {Command::OpenLog, Command::ExportReverseText,
                          Command::ExportHtmlDescending, Command::ExportHtmlAscending})
    EXPECT_TRUE(IsWork(c));
}

TEST(RunTest, CommandsOpenAndExport_readingTheWidthFieldAtEachExport) {
  testing::TempDir dir("tesvon ui ログ&");
  const std::string path = dir.File("会議室.txt");
  const std::string body = "あいうえおかきくけこ";
  testing::WriteFile(
      path, testing::Log({"001   ABC12345  03/14  1200 最初の文書", testing::KeyLine(), body}));
  FakeDialogs dialogs;
  FakeWindow window;
  Program program;

  dialogs.openAnswers.push_back(path);
  ui::Run(Command::OpenLog, program, dialogs, dialogs, window);
  ASSERT_EQ(dialogs.openCalls.size(), 1u);
  // Every file, described as the user has always read it.
  EXPECT_EQ(dialogs.openCalls[0].filters,
            (std::vector<FakeDialogs::Filter>{{"すべてのﾌｧｲﾙ (*.*)", {"*.*"}}}));
  EXPECT_EQ(dialogs.OnlyMessage(), "1 文書　3　行　読込ました");

  for (const auto& [command, width, message] :
       std::vector<std::tuple<Command, std::string, std::string>>{
           {Command::ExportHtmlAscending, "5", path + ".htmを作成しました"},
           {Command::ExportHtmlDescending, "", WidthRefusedText()},
           {Command::ExportReverseText, "not read", path + ".Rを作成しました"},
       }) {
    dialogs.Clear();
    window.asked.clear();
    window.width = width;
    ui::Run(command, program, dialogs, dialogs, window);
    EXPECT_EQ(dialogs.OnlyMessage(), message) << width;
    // Only the HTML exports read the field, once each.
    EXPECT_EQ(window.asked.size(), command == Command::ExportReverseText ? 0u : 1u) << width;
  }
  // Cut at five characters: the width of the click, not the one of the start.
  EXPECT_NE(testing::ReadFile(path + ".htm").find(testing::Sjis("あいうえお") + "<BR>\r\n"),
            std::string::npos);
}

TEST(OpenLogTest, StartFolder_theAskedOneThenTheLastOneThenHomeThenTheDialogsChoice) {
  static std::set<std::string, std::less<>> folders;
  const auto isFolder = [](std::string_view path) { return folders.count(path) > 0; };
  const std::string asked = "a:\\home\\", last = "/srv/ログ/", home = "/home/太郎";
  const struct {
    std::set<std::string, std::less<>> existing;
    std::string last;
    std::string start;
  } cases[] = {
      {{asked, last, home}, last, asked},
      {{last, home}, last, last},
      {{home}, last, home},
      {{home}, "", home},
      {{}, last, ""},
  };
  for (const auto& c : cases) {
    folders = c.existing;
    EXPECT_EQ(StartFolder(asked, c.last, home, isFolder), c.start) << c.last << " -> " << c.start;
  }
  // An empty name is never asked about: it would be the current folder.
  folders = {""};
  EXPECT_EQ(StartFolder("", "", "", isFolder), "");
}

// What the open dialog remembers lives in the program's state, the same
// for every front-end.
TEST(OpenLogTest, TheDialogStartsWhereTheLastFileWasChosen_untilThatFolderGoes) {
  const std::string home = platform::HomeFolder();
  if (!platform::IsFolder(home)) GTEST_SKIP() << "no home folder to fall back on";
  ASSERT_FALSE(platform::IsFolder(OpenFolder));
  testing::TempDir dir("tesvon open ログ &");
  const std::filesystem::path logs = dir.path() / "ログ置き場";
  std::filesystem::create_directory(logs);
  const std::string log = platform::Utf8FromPath(logs / "会議室.log");
  testing::WriteFile(log,
                     testing::Log({"001   ABC12345  03/14  1200 題", testing::KeyLine(), "x"}));
  const std::string logsFolder = platform::FolderOf(log);
  FakeDialogs dialogs;
  Program program;
  // Opens once, answering `answer` (empty: cancel); returns where it started.
  const auto startsIn = [&](const std::string& answer) {
    dialogs.Clear();
    if (!answer.empty()) dialogs.openAnswers.push_back(answer);
    OpenLog(program, dialogs, dialogs);
    return dialogs.openCalls.empty() ? std::string("<no dialog>")
                                     : dialogs.openCalls.back().initialFolder;
  };

  EXPECT_EQ(startsIn(""), home);  // nothing chosen yet
  EXPECT_EQ(startsIn(log), home);
  EXPECT_EQ(program.store.SourcePath, log);
  EXPECT_EQ(startsIn(""), logsFolder);
  // That dialog was cancelled: it chose nothing and moved nothing.
  EXPECT_EQ(startsIn(""), logsFolder);
  // A file that is no log still says where the user was.
  const std::string other = dir.File("別.txt");
  testing::WriteFile(other, "");
  EXPECT_EQ(startsIn(other), logsFolder);
  EXPECT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(startsIn(""), platform::FolderOf(other));
  // The folder has gone since: home again.
  std::filesystem::remove_all(dir.path());
  EXPECT_EQ(startsIn(""), home);
}

}  // namespace
}  // namespace tesvon::ui
