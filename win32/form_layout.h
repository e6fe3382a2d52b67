#pragma once
// What the Windows window makes of the form's tables before it asks the
// system for anything: the identities of controls and menu entries in
// WM_COMMAND, menu texts and accelerators, and the open dialog's filter.
// Kept apart from the window so that each can be checked alone.

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/commands.h"
#include "ui/file_picker.h"
#include "ui/form.h"

namespace tesvon::win32 {

// The command identities WM_COMMAND carries: one per control, in the order
// of the form's table, and one per menu entry. None of them is IDOK (1) or
// IDCANCEL (2), which the dialog manager sends for Enter and Esc.
inline constexpr int FirstControlId = 100;
inline constexpr int FirstMenuId = 1000;
inline constexpr int MenuIdStride = 100;
int ControlId(std::size_t controlIndex);
int MenuEntryId(std::size_t menuIndex, std::size_t entryIndex);

// The command a WM_COMMAND identity runs on `form`; nothing for an identity
// that is not the form's.
std::optional<ui::Command> CommandOfId(const ui::Form& form, int id);

// A button's caption as Windows shows it: the form gives buttons no access
// key, so an "&" is shown as it is rather than underlining the next letter.
std::string LiteralAmpersands(std::string_view caption);

// A shortcut as Windows menus write it: "Ctrl+O", "F1"; empty for none.
std::string ShortcutText(const ui::Shortcut& shortcut);

// The accelerator that runs the WM_COMMAND identity `id` on `shortcut`;
// nothing for no shortcut, or one Windows has no key for.
std::optional<ACCEL> Accelerator(const ui::Shortcut& shortcut, int id);

// A menu entry's text: its caption, then a tab and the shortcut, which
// Windows shows right-aligned ("<caption>\tCtrl+O", "<caption>\tF1").
std::string MenuText(const ui::MenuEntry& entry);

// The filters as the open dialog takes them: each description, then its
// patterns joined by ";", each ended by a NUL, and one more NUL at the end.
std::wstring DialogFilter(std::span<const ui::FileFilter> filters);

}  // namespace tesvon::win32
