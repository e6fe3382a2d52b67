// Looks into the window program from outside, as a second Windows process
// under the same Wine: the keystroke test drives the window with real keys
// and asks this program what the window shows.
//   window_probe message TITLE   waits for a message box titled TITLE and
//                                prints "icon" or "no icon", then its text
//   window_probe gone TITLE      waits until no message box is titled TITLE
//   window_probe open-dialog     waits for the open dialog of the window
//   window_probe focus           waits until the window is active, with no
//                                box over it; prints the focused control's
//                                text
//   window_probe layout          prints the client area's size, then each
//                                control: class, text, left, top, width,
//                                height in pixels, in the order Tab walks
//   window_probe text NAME       prints the program's own text NAME
//                                (nothing-loaded, width-refused, help,
//                                version), for the test to expect
// Each waits up to 20 seconds and exits 1 when what it waits for does not
// come. Text is printed as UTF-8, one item a line.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows_system.h"
#include "ui/messages.h"
#include "win32/main_window.h"

namespace {

constexpr wchar_t kMainClass[] = L"TesvonMainWindow";
constexpr wchar_t kDialogClass[] = L"#32770";
// The controls Windows' own dialogs are made of.
constexpr int kMessageText = 0xFFFF;
constexpr int kMessageIcon = 0x0440;
constexpr int kOpenFileName = 0x047C;

using tesvon::platform::Utf8Text;

void Print(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
            nullptr);
}

// WM_GETTEXT rather than GetWindowText, which for another process's window
// gives only its caption and not, say, what a text box holds.
std::wstring Text(HWND hwnd) {
  DWORD_PTR length = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  text.resize(std::min<std::size_t>(copied, length));
  return text;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256] = {};
  GetClassNameW(hwnd, name, 256);
  return name;
}

// Calls `found` until it gives a window or 20 seconds have passed.
HWND WaitFor(const std::function<HWND()>& found) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (true) {
    if (HWND hwnd = found()) return hwnd;
    if (std::chrono::steady_clock::now() > end) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::vector<HWND> VisibleDialogs() {
  std::vector<HWND> dialogs;
  EnumWindows(
      [](HWND hwnd, LPARAM list) -> BOOL {
        if (IsWindowVisible(hwnd) && ClassOf(hwnd) == kDialogClass)
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&dialogs));
  return dialogs;
}

HWND MessageBoxTitled(const std::wstring& title) {
  for (HWND dialog : VisibleDialogs())
    if (Text(dialog) == title && GetDlgItem(dialog, kMessageText)) return dialog;
  return nullptr;
}

HWND MainWindow() { return FindWindowW(kMainClass, nullptr); }

GUITHREADINFO ThreadInfo(HWND hwnd) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info);
  return info;
}

int Message(const std::wstring& title) {
  HWND box = WaitFor([&] { return MessageBoxTitled(title); });
  if (!box) return 1;
  HWND icon = GetDlgItem(box, kMessageIcon);
  const bool hasIcon = icon && IsWindowVisible(icon) && SendMessageW(icon, STM_GETICON, 0, 0) != 0;
  Print(hasIcon ? "icon" : "no icon");
  Print(Utf8Text(Text(GetDlgItem(box, kMessageText))));
  return 0;
}

int Gone(const std::wstring& title) {
  // A window that stands for "gone": WaitFor waits for a non-null one.
  HWND done = WaitFor([&] { return MessageBoxTitled(title) ? nullptr : GetDesktopWindow(); });
  return done ? 0 : 1;
}

int OpenDialog() {
  HWND dialog = WaitFor([] {
    HWND main = MainWindow();
    for (HWND hwnd : VisibleDialogs())
      if (GetWindow(hwnd, GW_OWNER) == main && GetDlgItem(hwnd, kOpenFileName)) return hwnd;
    return HWND{};
  });
  if (!dialog) return 1;
  Print(Utf8Text(Text(dialog)));
  return 0;
}

int Focus() {
  HWND focus = WaitFor([] {
    HWND main = MainWindow();
    if (!main || !IsWindowEnabled(main)) return HWND{};
    const GUITHREADINFO info = ThreadInfo(main);
    if (info.hwndActive != main || !info.hwndFocus || GetParent(info.hwndFocus) != main)
      return HWND{};
    return info.hwndFocus;
  });
  if (!focus) return 1;
  Print(Utf8Text(Text(focus)));
  return 0;
}

int Layout() {
  HWND main = WaitFor(MainWindow);
  if (!main) return 1;
  RECT client{};
  GetClientRect(main, &client);
  Print(std::to_string(client.right) + " " + std::to_string(client.bottom));
  for (HWND child = GetWindow(main, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT box{};
    GetWindowRect(child, &box);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&box), 2);
    Print(Utf8Text(ClassOf(child)) + "\t" + Utf8Text(Text(child)) + "\t" +
          std::to_string(box.left) + " " + std::to_string(box.top) + " " +
          std::to_string(box.right - box.left) + " " + std::to_string(box.bottom - box.top));
  }
  return 0;
}

int ProgramText(const std::wstring& name) {
  namespace ui = tesvon::ui;
  if (name == L"nothing-loaded")
    Print(std::string(ui::NothingLoadedText));
  else if (name == L"width-refused")
    Print(ui::WidthRefusedText());
  else if (name == L"help")
    Print(ui::HelpText(tesvon::win32::HelpDocuments));
  else if (name == L"version")
    Print(std::string(ui::VersionText));
  else
    return 2;
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc > 1 ? argv[1] : L"";
  if (command == L"message" && argc == 3) return Message(argv[2]);
  if (command == L"gone" && argc == 3) return Gone(argv[2]);
  if (command == L"open-dialog" && argc == 2) return OpenDialog();
  if (command == L"focus" && argc == 2) return Focus();
  if (command == L"layout" && argc == 2) return Layout();
  if (command == L"text" && argc == 3) return ProgramText(argv[2]);
  Print(
      "usage: window_probe message TITLE | gone TITLE | open-dialog | focus | layout | text NAME");
  return 2;
}
