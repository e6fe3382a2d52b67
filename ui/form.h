#pragma once
// `frmMain`, the program's one window, as data: every control and menu entry
// with its name, caption, place and the command it runs. A front-end builds
// its window by walking these tables and writes none of it down itself, so
// that every front-end shows the same window.
//
// Positions and sizes are in twips (1/1440 inch; 15 twips make one pixel at
// 96 dots per inch), measured from the top left corner of the client area,
// which lies below the menu bar. Every front-end turns them into pixels by
// TwipsToPixels, and walks the controls in TabOrder.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "ui/commands.h"

namespace tesvon::ui {

struct TwipSize {
  int width;
  int height;
};

struct TwipRect {
  int left;
  int top;
  int width;
  int height;
};

enum class ControlKind {
  CommandButton,  // a push button; Enter and Space press it while it has the focus
  Label,          // static text
  TextBox,        // a single-line, editable text box with no length limit
};

enum class TextAlign { Left, Center, Right };

// The tab index of a control that never takes the focus.
inline constexpr int NoTabStop = -1;

struct Control {
  std::string_view name;
  ControlKind kind;
  // The text shown: a button's or label's caption, a text box's text at
  // start. No control has an access key.
  std::string_view caption;
  TwipRect bounds;
  // The place in the order the Tab key walks, from 0; the control with 0
  // has the focus when the window is first shown.
  int tabIndex;
  TextAlign align;
  // What a click runs (Command::None: nothing).
  Command click;
};

// A key that runs a menu entry from anywhere in the window: a letter with
// Ctrl held (Ctrl+O), or a function key on its own (F1). Both 0: none.
struct Shortcut {
  char key = 0;      // an upper-case ASCII letter, with Ctrl
  int function = 0;  // the number of a function key: 1 for F1

  bool operator==(const Shortcut&) const = default;
};

inline constexpr Shortcut NoShortcut{};
inline constexpr Shortcut Ctrl(char key) { return Shortcut{key, 0}; }
inline constexpr Shortcut FunctionKey(int number) { return Shortcut{0, number}; }

// The caption of a separator line.
inline constexpr std::string_view SeparatorCaption = "-";

struct MenuEntry {
  std::string_view name;
  // "&" marks the next letter as the entry's access key (shown underlined,
  // the "&" itself not shown); SeparatorCaption makes the entry a line.
  std::string_view caption;
  Shortcut shortcut;
  Command command;

  constexpr bool IsSeparator() const { return caption == SeparatorCaption; }
};

struct Menu {
  std::string_view name;
  std::string_view caption;  // "&" marks the access key, as in an entry
  std::span<const MenuEntry> entries;
};

struct Form {
  std::string_view name;
  std::string_view caption;
  TwipSize client;  // the client area at start
  std::span<const Control> controls;
  std::span<const Menu> menus;  // in display order
};

// The control whose text is the HTML page's characters per line.
inline constexpr std::string_view LineWidthField = "Text1";

namespace form_tables {

// From top to bottom. The buttons and the text box end 90 twips short of
// the client area's right edge; the text box reaches 45 twips below its
// bottom, so at the starting size its lowest 45 twips are not seen.
inline constexpr Control Controls[] = {
    {"Command1",
     ControlKind::CommandButton,
     "降順テキスト作成",
     {120, 0, 3255, 375},
     0,
     TextAlign::Center,
     Command::ExportReverseText},
    {"Command4",
     ControlKind::CommandButton,
     "降順ＨＴＭＬ作成",
     {120, 480, 3255, 375},
     1,
     TextAlign::Center,
     Command::ExportHtmlDescending},
    {"Command5",
     ControlKind::CommandButton,
     "昇順HTML作成",
     {120, 960, 3255, 375},
     2,
     TextAlign::Center,
     Command::ExportHtmlAscending},
    {"Label1",
     ControlKind::Label,
     "１行の文字数を指定",
     {120, 1440, 1695, 255},
     NoTabStop,
     TextAlign::Center,
     Command::None},
    {"Text1",
     ControlKind::TextBox,
     "50",
     {2040, 1440, 1335, 375},
     3,
     TextAlign::Right,
     Command::None},
};

inline constexpr MenuEntry FileEntries[] = {
    {"mnuFileOpen", "ＢＢＳテキストを開く(&O)", Ctrl('O'), Command::OpenLog},
    {"mnuFileBar1", SeparatorCaption, NoShortcut, Command::None},
    {"mnuFileExit", "終了(&X)", NoShortcut, Command::Exit},
};

inline constexpr MenuEntry HelpEntries[] = {
    // F1, the key for help on every desktop.
    {"mnuHelpContents", "説明(&C)", FunctionKey(1), Command::HelpContents},
    {"mnuHelpBar1", SeparatorCaption, NoShortcut, Command::None},
    {"mnuHelpAbout", "ﾊﾞｰｼﾞｮﾝ情報(&A)Tesvon...", NoShortcut, Command::About},
};

inline constexpr Menu Menus[] = {
    {"mnuFile", "ﾌｧｲﾙ(&F)", FileEntries},
    {"mnuHelp", "ﾍﾙﾌﾟ(&H)", HelpEntries},
};

}  // namespace form_tables

inline constexpr Form frmMain{
    "frmMain", "トルメア", {3465, 1770}, form_tables::Controls, form_tables::Menus,
};

// The screens the form was designed on: 15 twips make a pixel there. A
// toolkit that scales its own pixels for other screens (Qt's logical pixels)
// lays the form out at this one.
inline constexpr int DesignDpi = 96;

// Twips as pixels at `dpi` dots per inch, to the nearest pixel, a half away
// from zero (as the system's MulDiv rounds on Windows), so that every
// front-end puts every control on the same pixels at the same DPI.
constexpr int TwipsToPixels(int twips, int dpi) {
  const long long scaled = static_cast<long long>(twips) * dpi;
  return static_cast<int>(scaled >= 0 ? (scaled + 720) / 1440 : -((-scaled + 720) / 1440));
}

// The controls the Tab key walks, as indexes into form.controls, by their
// tab index (controls with NoTabStop are left out; two with one index keep
// the table's order). The first has the focus when the window is first
// shown; Tab after the last goes back to it.
std::vector<std::size_t> TabOrder(const Form& form);

}  // namespace tesvon::ui
