// The Windows window's own rules, apart from any window: the identities
// WM_COMMAND carries, menu texts and accelerators, the open dialog's filter
// and the message box's icons; and the installer's edit of the PATH list. Pixels and the tab order
// are every front-end's, held in the ui tests.

#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <set>
#include <string>

#include "ui/form.h"
#include "ui/messages.h"
#include "win32/form_layout.h"
#include "win32/path_list.h"
#include "win32/win32_dialogs.h"

namespace tesvon::win32 {
namespace {

// Collects every control id and every menu entry id in one set, so any collision fails. It also
// checks that CommandOfId maps each id back to its table's command. Comparing an optional with a
// Command holds only when a value is present, so controls and entries that run nothing must give
// Command::None, not nullopt.
TEST(CommandIds, EveryControlAndEntryOfTheFormHasItsOwnIdAndRunsItsCommand) {
  const ui::Form& form = ui::frmMain;
  std::set<int> ids;
  for (std::size_t i = 0; i < form.controls.size(); ++i) {
    const int id = ControlId(i);
    EXPECT_TRUE(ids.insert(id).second) << form.controls[i].name;
    EXPECT_EQ(CommandOfId(form, id), form.controls[i].click) << form.controls[i].name;
  }
  for (std::size_t m = 0; m < form.menus.size(); ++m) {
    for (std::size_t e = 0; e < form.menus[m].entries.size(); ++e) {
      const ui::MenuEntry& entry = form.menus[m].entries[e];
      const int id = MenuEntryId(m, e);
      EXPECT_TRUE(ids.insert(id).second) << entry.name;
      EXPECT_EQ(CommandOfId(form, id), entry.command) << entry.name;
    }
  }
  // What the dialog manager sends for Enter and Esc, and the empty id, are
  // none of the form's: they run nothing.
  for (const int foreign : {0, IDOK, IDCANCEL, 0xFFFF}) {
    // Checking the set as well as CommandOfId keeps every id of the form apart from these.
    EXPECT_EQ(ids.count(foreign), 0u) << foreign;
    // nullopt, not Command::None: an id outside the form is told apart from a control that runs
    // nothing.
    EXPECT_EQ(CommandOfId(form, foreign), std::nullopt) << foreign;
  }
}

// Pins the wiring by name: swapped ids or table rows would still pass the test above, which only
// checks that the table agrees with itself.
TEST(CommandIds, TheButtonsAndMenuEntriesRunTheCommandsTheirNamesStandFor) {
  const ui::Form& form = ui::frmMain;
  const auto control = [&](std::string_view name) {
    for (std::size_t i = 0; i < form.controls.size(); ++i)
      if (form.controls[i].name == name) return CommandOfId(form, ControlId(i));
    return std::optional<ui::Command>();
  };
  EXPECT_EQ(control("Command1"), ui::Command::ExportReverseText);
  EXPECT_EQ(control("Command4"), ui::Command::ExportHtmlDescending);
  EXPECT_EQ(control("Command5"), ui::Command::ExportHtmlAscending);
  EXPECT_EQ(control("Text1"), ui::Command::None);
  // Menu entries are addressed by the menu's index, then the entry's index within that menu.
  EXPECT_EQ(CommandOfId(form, MenuEntryId(0, 0)), ui::Command::OpenLog);
  EXPECT_EQ(CommandOfId(form, MenuEntryId(0, 2)), ui::Command::Exit);
  EXPECT_EQ(CommandOfId(form, MenuEntryId(1, 0)), ui::Command::HelpContents);
  EXPECT_EQ(CommandOfId(form, MenuEntryId(1, 2)), ui::Command::About);
}

// The shortcut's text follows a tab, which Win32 menus show right-aligned. The caption's & passes
// through unchanged as the access key, and an entry without a shortcut gets no tab at all.
TEST(MenuText, TheShortcutFollowsATabAndTheAccessKeyStaysWindowsOwnAmpersand) {
  const ui::MenuEntry open{"mnuFileOpen", "ＢＢＳテキストを開く(&O)", ui::Ctrl('O'),
                           ui::Command::OpenLog};
  EXPECT_EQ(MenuText(open), "ＢＢＳテキストを開く(&O)\tCtrl+O");
  const ui::MenuEntry help{"mnuHelpContents", "説明(&C)", ui::FunctionKey(1),
                           ui::Command::HelpContents};
  EXPECT_EQ(MenuText(help), "説明(&C)\tF1");
  const ui::MenuEntry exit{"mnuFileExit", "終了(&X)", ui::NoShortcut, ui::Command::Exit};
  EXPECT_EQ(MenuText(exit), "終了(&X)");
}

TEST(Accelerator, CtrlWithALetterOrAFunctionKeyAlone) {
  struct Case {
    ui::Shortcut shortcut;
    std::optional<ACCEL> expected;
  };
  // The same id goes in as the argument and must come back as cmd.
  const auto accel = [](BYTE flags, WORD key) { return ACCEL{flags, key, 1234}; };
  // Ctrl letters keep the letter itself as the virtual key, since Windows gives A to Z their
  // upper-case codes; function keys map onto VK_F1 to VK_F12.
  for (const Case& c :
       {Case{ui::Ctrl('O'), accel(FVIRTKEY | FCONTROL, 'O')},
        Case{ui::Ctrl('Z'), accel(FVIRTKEY | FCONTROL, 'Z')},
        Case{ui::FunctionKey(1), accel(FVIRTKEY, VK_F1)},
        Case{ui::FunctionKey(12), accel(FVIRTKEY, VK_F12)}, Case{ui::NoShortcut, std::nullopt}}) {
    const std::optional<ACCEL> made = Accelerator(c.shortcut, 1234);
    // ASSERT ends the test when only one side holds a value, so the lines below never read an
    // empty optional.
    ASSERT_EQ(made.has_value(), c.expected.has_value()) << ShortcutText(c.shortcut);
    if (!made) continue;
    EXPECT_EQ(made->fVirt, c.expected->fVirt) << ShortcutText(c.shortcut);
    EXPECT_EQ(made->key, c.expected->key) << ShortcutText(c.shortcut);
    EXPECT_EQ(made->cmd, 1234) << ShortcutText(c.shortcut);
  }
}

// Ties the form's table to Accelerator: each entry with a shortcut must yield a key, and each
// without one must yield none.
TEST(Accelerator, EveryShortcutOfTheFormHasItsKey) {
  for (std::size_t m = 0; m < ui::frmMain.menus.size(); ++m) {
    for (std::size_t e = 0; e < ui::frmMain.menus[m].entries.size(); ++e) {
      const ui::MenuEntry& entry = ui::frmMain.menus[m].entries[e];
      EXPECT_EQ(Accelerator(entry.shortcut, MenuEntryId(m, e)).has_value(),
                entry.shortcut != ui::NoShortcut)
          << entry.name;
    }
  }
}

// Doubling each & makes a button draw it literally, so "A&B" shows its ampersand instead of
// underlining B.
TEST(LiteralAmpersands, AButtonCaptionShowsItsAmpersandsInsteadOfUnderliningALetter) {
  EXPECT_EQ(LiteralAmpersands("昇順HTML作成"), "昇順HTML作成");
  EXPECT_EQ(LiteralAmpersands("A&B"), "A&&B");
  EXPECT_EQ(LiteralAmpersands("&&"), "&&&&");
  EXPECT_EQ(LiteralAmpersands(""), "");
}

// The open dialog's filter is one wide string of description and pattern parts, each ending in a
// NUL, with one more NUL closing the list; the patterns of one filter are joined by ';'.
TEST(DialogFilter, EachPartEndsInANulAndTheListInOneMore) {
  using namespace std::string_literals;
  // The s suffix builds a std::wstring that keeps the embedded NULs a plain literal would stop at.
  EXPECT_EQ(DialogFilter(ui::OpenFilters), L"すべてのﾌｧｲﾙ (*.*)\0*.*\0\0"s);
  const std::string_view logs[] = {"*.log", "*.txt"};
  const std::string_view everything[] = {"*.*"};
  const ui::FileFilter filters[] = {{"ログ", logs}, {"すべて", everything}};
  EXPECT_EQ(DialogFilter(filters), L"ログ\0*.log;*.txt\0すべて\0*.*\0\0"s);
}

TEST(MessageBoxIcon, TheSeamsIconsAsTheSystemsBoxFlags) {
  // None gives 0, adding no icon bit to the box's flags.
  EXPECT_EQ(MessageBoxIcon(ui::MessageIcon::None), 0u);
  EXPECT_EQ(MessageBoxIcon(ui::MessageIcon::Information), static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(MessageBoxIcon(ui::MessageIcon::Critical), static_cast<UINT>(MB_ICONERROR));
}

// One row of the PATH table: the list before, the folder to add or take away, and the list
// expected after each edit.
struct PathEdit {
  const wchar_t* before;
  const wchar_t* entry;
  const wchar_t* with;     // nullptr: already there
  const wchar_t* without;  // nullptr: not there
};

// PathWith gives nullopt when the entry is already there, and PathWithout when it is absent. A
// trailing ';' is absorbed when adding ("C:\a;" gives "C:\a;C:\T") but kept when removing
// ("C:\a;C:\T;" gives "C:\a;").
TEST(PathList, OneEntryAddedAtTheEndOrTakenAwayAndEverythingElseKept) {
  const PathEdit edits[] = {
      {L"", L"C:\\T", L"C:\\T", nullptr},
      {L"C:\\a", L"C:\\T", L"C:\\a;C:\\T", nullptr},
      {L"C:\\a;", L"C:\\T", L"C:\\a;C:\\T", nullptr},
      // Unexpanded variables and empty entries are the user's and stay.
      {L"%SystemRoot%\\system32;;C:\\a", L"C:\\T", L"%SystemRoot%\\system32;;C:\\a;C:\\T", nullptr},
      // Windows compares folder names without case.
      {L"C:\\a;c:\\t;C:\\b", L"C:\\T", nullptr, L"C:\\a;C:\\b"},
      {L"C:\\T;C:\\a", L"C:\\T", nullptr, L"C:\\a"},
      {L"C:\\a;C:\\T", L"C:\\T", nullptr, L"C:\\a"},
      {L"C:\\a;C:\\T;", L"C:\\T", nullptr, L"C:\\a;"},
      {L"C:\\T", L"C:\\T", nullptr, L""},
      // Only the first of two equal entries goes; a folder that merely
      // starts like the entry, or lies inside it, is another folder.
      {L"C:\\T;C:\\a;C:\\T", L"C:\\T", nullptr, L"C:\\a;C:\\T"},
      {L"C:\\Tes;C:\\T\\old", L"C:\\T", L"C:\\Tes;C:\\T\\old;C:\\T", nullptr},
      {L"\u00e9;C:\\a", L"\u00c9", nullptr, L"C:\\a"},
  };
  for (const PathEdit& edit : edits) {
    // Names the list under edit in every failure of this iteration.
    SCOPED_TRACE(testing::Message() << "PATH \"" << edit.before << "\"");
    // A null field of the table becomes nullopt, the result that means no edit.
    auto expected = [](const wchar_t* text) {
      return text ? std::optional<std::wstring>(text) : std::nullopt;
    };
    EXPECT_EQ(PathWith(edit.before, edit.entry), expected(edit.with));
    EXPECT_EQ(PathWithout(edit.before, edit.entry), expected(edit.without));
  }
}

TEST(PathList, APathOfTheSystemsFullLengthIsEditedWhole) {
  std::wstring list;
  while (list.size() < 32000) list += L"C:\\folder\\" + std::to_wstring(list.size()) + L";";
  // Drops the last ';' so that the one the addition brings is the only separator expected before
  // the new folder.
  list.pop_back();
  auto with = PathWith(list, L"C:\\Program Files\\Tesvon");
  ASSERT_TRUE(with);
  EXPECT_EQ(*with, list + L";C:\\Program Files\\Tesvon");
  // Asked in capitals, the removal also checks matching without case at this length.
  auto without = PathWithout(*with, L"C:\\PROGRAM FILES\\TESVON");
  ASSERT_TRUE(without);
  // Adding and then removing gives back the exact list, so nothing else in it was touched.
  EXPECT_EQ(*without, list);
}

}  // namespace
}  // namespace tesvon::win32
