/*
 * Turns the form's tables into what Win32 needs. It numbers controls and menu entries for
 * WM_COMMAND and maps a number back to its command. It builds menu texts, accelerators, button
 * captions and the open dialog's NUL-separated filter string. Each function depends only on its
 * arguments.
 */
#include "win32/form_layout.h"

#include <string>

#include "platform/windows_system.h"

namespace tesvon::win32 {

// Controls are numbered from 100 in table order: frmMain's Text1, at index 4, is 104.
int ControlId(std::size_t controlIndex) { return FirstControlId + static_cast<int>(controlIndex); }

int MenuEntryId(std::size_t menuIndex, std::size_t entryIndex) {
  // Each menu gets a block of 100, with separators counted, so mnuFileExit (menu 0, entry 2) is
  // 1002 and mnuHelpAbout is 1102. The numbers stay distinct only while a form has fewer than 900
  // controls and each menu fewer than 100 entries.
  return FirstMenuId + static_cast<int>(menuIndex) * MenuIdStride + static_cast<int>(entryIndex);
}

std::optional<ui::Command> CommandOfId(const ui::Form& form, int id) {
  // A linear search, controls first. A label's or text box's number maps to Command::None, not to
  // nothing.
  for (std::size_t i = 0; i < form.controls.size(); ++i)
    if (ControlId(i) == id) return form.controls[i].click;
  for (std::size_t m = 0; m < form.menus.size(); ++m) {
    const ui::Menu& menu = form.menus[m];
    for (std::size_t e = 0; e < menu.entries.size(); ++e)
      if (MenuEntryId(m, e) == id) return menu.entries[e].command;
  }
  return std::nullopt;
}

std::string LiteralAmpersands(std::string_view caption) {
  std::string shown;
  for (const char c : caption) {
    shown += c;
    // Doubling each "&" makes Windows show one: "A&B" becomes "A&&B".
    if (c == '&') shown += '&';
  }
  return shown;
}

std::string ShortcutText(const ui::Shortcut& shortcut) {
  using namespace std::string_literals;
  if (shortcut.function != 0) return "F"s.append(std::to_string(shortcut.function));
  if (shortcut.key != 0) return "Ctrl+"s.append(1, shortcut.key);
  return {};
}

std::optional<ACCEL> Accelerator(const ui::Shortcut& shortcut, int id) {
  // Windows carries the command in a WORD, so identities above 65535 would wrap.
  const auto command = static_cast<WORD>(id);
  // Windows names F1 to F24 by consecutive virtual keys.
  if (shortcut.function >= 1 && shortcut.function <= 24)
    return ACCEL{FVIRTKEY, static_cast<WORD>(VK_F1 + shortcut.function - 1), command};
  // Upper-case ASCII letters are their own virtual-key codes, so 'O' needs no table.
  if (shortcut.key >= 'A' && shortcut.key <= 'Z')
    return ACCEL{FVIRTKEY | FCONTROL, static_cast<WORD>(shortcut.key), command};
  return std::nullopt;
}

std::string MenuText(const ui::MenuEntry& entry) {
  std::string text(entry.caption);
  const std::string shortcut = ShortcutText(entry.shortcut);
  if (!shortcut.empty()) text += "\t" + shortcut;
  return text;
}

std::wstring DialogFilter(std::span<const ui::FileFilter> filters) {
  std::wstring result;
  for (const ui::FileFilter& filter : filters) {
    result += platform::WideText(filter.description);
    // std::wstring keeps embedded NULs. OpenFilters therefore gives L"すべてのﾌｧｲﾙ (*.*)\0*.*\0\0",
    // and c_str() adds one more terminator after that.
    result += L'\0';
    std::string patterns;
    for (const std::string_view pattern : filter.patterns) {
      if (!patterns.empty()) patterns += ';';
      patterns += pattern;
    }
    result += platform::WideText(patterns);
    result += L'\0';
  }
  result += L'\0';
  return result;
}

}  // namespace tesvon::win32
