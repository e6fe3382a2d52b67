#include "win32/main_window.h"

#include <algorithm>

#include "log/log_store.h"
#include "platform/windows_system.h"
#include "win32/form_layout.h"
#include "win32/resource_ids.h"

namespace tesvon::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"TesvonMainWindow";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = 0;

// A function of user32 that older Windows lacks: null there.
template <typename Function>
Function User32(const char* name) {
  const FARPROC address = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

UINT SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT WindowDpi(HWND hwnd) {
  static const auto forWindow = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  if (forWindow) {
    const UINT dpi = forWindow(hwnd);
    if (dpi > 0) return dpi;
  }
  return SystemDpi();
}

// The system's font for text in windows and dialogs (the message font), at
// `dpi`.
HFONT DefaultFont(UINT dpi) {
  static const auto forDpi =
      User32<BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT)>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!forDpi || !forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi),
                                            static_cast<int>(SystemDpi()));
  }
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

RECT FrameFor(int clientWidth, int clientHeight, UINT dpi) {
  static const auto forDpi =
      User32<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, clientWidth, clientHeight};
  if (!forDpi || !forDpi(&frame, kStyle, TRUE, kExStyle, dpi))
    AdjustWindowRectEx(&frame, kStyle, TRUE, kExStyle);
  return frame;
}

DWORD ButtonAlign(ui::TextAlign align) {
  switch (align) {
    case ui::TextAlign::Left:
      return BS_LEFT;
    case ui::TextAlign::Right:
      return BS_RIGHT;
    case ui::TextAlign::Center:
      break;
  }
  return BS_CENTER;
}

DWORD StaticAlign(ui::TextAlign align) {
  switch (align) {
    case ui::TextAlign::Left:
      return SS_LEFT;
    case ui::TextAlign::Right:
      return SS_RIGHT;
    case ui::TextAlign::Center:
      break;
  }
  return SS_CENTER;
}

DWORD EditAlign(ui::TextAlign align) {
  switch (align) {
    case ui::TextAlign::Left:
      return ES_LEFT;
    case ui::TextAlign::Right:
      return ES_RIGHT;
    case ui::TextAlign::Center:
      break;
  }
  return ES_CENTER;
}

std::wstring WindowText(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  const int length = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, ui::Program& program, ui::Dialogs& dialogs,
                       ui::FilePicker& picker, const ui::Form& form)
    : m_instance(instance),
      m_program(program),
      m_dialogs(dialogs),
      m_picker(picker),
      m_form(form) {}

MainWindow::~MainWindow() {
  if (m_hwnd) DestroyWindow(m_hwnd);
  if (m_accelerators) DestroyAcceleratorTable(m_accelerators);
  if (m_font) DeleteObject(m_font);
}

bool MainWindow::Create(int show) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = m_instance;
  windowClass.hIcon = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(TESVON_ICON),
                                                    IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                    GetSystemMetrics(SM_CYICON), LR_SHARED));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(m_instance, MAKEINTRESOURCEW(TESVON_ICON),
                                                      IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The face of buttons and dialogs, as the form's background always was.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  HMENU menuBar = CreateMenuBar();
  const std::wstring caption = platform::WideText(m_form.caption);
  // The size follows once the window knows its monitor's DPI.
  m_hwnd = CreateWindowExW(kExStyle, kWindowClass, caption.c_str(), kStyle, CW_USEDEFAULT, 0,
                           CW_USEDEFAULT, 0, nullptr, menuBar, m_instance, this);
  if (!m_hwnd) {
    DestroyMenu(menuBar);
    return false;
  }
  CreateControls();
  CreateAccelerators();
  Layout(WindowDpi(m_hwnd), true);
  ShowWindow(m_hwnd, show);
  UpdateWindow(m_hwnd);

  // The focus starts on the first control of the tab order.
  const std::vector<std::size_t> tabOrder = ui::TabOrder(m_form);
  if (!tabOrder.empty()) m_lastFocus = m_controls[tabOrder.front()];
  if (m_lastFocus) {
    SetFocus(m_lastFocus);
    MarkDefaultButton(m_lastFocus);
  }
  return true;
}

void MainWindow::CreateControls() {
  m_controls.assign(m_form.controls.size(), nullptr);
  // Windows' Tab key walks the controls in the order they were made: those
  // in the tab order first, by their place in it, then the rest.
  std::vector<std::size_t> order = ui::TabOrder(m_form);
  for (std::size_t i = 0; i < m_form.controls.size(); ++i)
    if (m_form.controls[i].tabIndex == ui::NoTabStop) order.push_back(i);

  for (const std::size_t i : order) {
    const ui::Control& control = m_form.controls[i];
    const DWORD tabStop = control.tabIndex == ui::NoTabStop ? 0 : WS_TABSTOP;
    const wchar_t* windowClass = L"BUTTON";
    DWORD style = WS_CHILD | WS_VISIBLE | tabStop;
    DWORD exStyle = 0;
    std::wstring text;
    switch (control.kind) {
      case ui::ControlKind::CommandButton:
        // BS_NOTIFY: the window hears when a button takes or loses the
        // focus, to make the focused one the button Enter presses.
        style |= BS_PUSHBUTTON | BS_NOTIFY | ButtonAlign(control.align);
        text = platform::WideText(LiteralAmpersands(control.caption));
        break;
      case ui::ControlKind::Label:
        windowClass = L"STATIC";
        style |= SS_NOPREFIX | SS_CENTERIMAGE | StaticAlign(control.align);
        text = platform::WideText(control.caption);
        break;
      case ui::ControlKind::TextBox:
        windowClass = L"EDIT";
        style |= ES_AUTOHSCROLL | EditAlign(control.align);
        exStyle = WS_EX_CLIENTEDGE;
        text = platform::WideText(control.caption);
        break;
    }
    m_controls[i] = CreateWindowExW(exStyle, windowClass, text.c_str(), style, 0, 0, 0, 0, m_hwnd,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(i))),
                                    m_instance, nullptr);
    // No length limit: 0 lifts the edit control's default one.
    if (control.kind == ui::ControlKind::TextBox)
      SendMessageW(m_controls[i], EM_SETLIMITTEXT, 0, 0);
  }
}

HMENU MainWindow::CreateMenuBar() {
  HMENU bar = CreateMenu();
  for (std::size_t m = 0; m < m_form.menus.size(); ++m) {
    const ui::Menu& menu = m_form.menus[m];
    HMENU popup = CreatePopupMenu();
    for (std::size_t e = 0; e < menu.entries.size(); ++e) {
      const ui::MenuEntry& entry = menu.entries[e];
      if (entry.IsSeparator()) {
        AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      AppendMenuW(popup, MF_STRING, static_cast<UINT_PTR>(MenuEntryId(m, e)),
                  platform::WideText(MenuText(entry)).c_str());
    }
    // The "&" of a caption is Windows' own sign for the access key.
    AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                platform::WideText(menu.caption).c_str());
  }
  return bar;
}

void MainWindow::CreateAccelerators() {
  std::vector<ACCEL> keys;
  for (std::size_t m = 0; m < m_form.menus.size(); ++m) {
    const ui::Menu& menu = m_form.menus[m];
    for (std::size_t e = 0; e < menu.entries.size(); ++e) {
      if (const auto key = Accelerator(menu.entries[e].shortcut, MenuEntryId(m, e)))
        keys.push_back(*key);
    }
  }
  if (!keys.empty())
    m_accelerators = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

void MainWindow::Layout(UINT dpi, bool resize) {
  const int d = static_cast<int>(dpi);
  HFONT font = DefaultFont(dpi);
  for (std::size_t i = 0; i < m_controls.size(); ++i) {
    const ui::TwipRect& bounds = m_form.controls[i].bounds;
    MoveWindow(m_controls[i], ui::TwipsToPixels(bounds.left, d), ui::TwipsToPixels(bounds.top, d),
               ui::TwipsToPixels(bounds.width, d), ui::TwipsToPixels(bounds.height, d), TRUE);
    SendMessageW(m_controls[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (m_font) DeleteObject(m_font);
  m_font = font;
  if (!resize) return;

  const int width = ui::TwipsToPixels(m_form.client.width, d);
  const int height = ui::TwipsToPixels(m_form.client.height, d);
  RECT frame = FrameFor(width, height, dpi);
  SetWindowPos(m_hwnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A menu bar that needs two lines takes more than the frame reckoned with;
  // the client area is made the form's size whatever the frame took.
  RECT client{};
  GetClientRect(m_hwnd, &client);
  const int missingWidth = width - (client.right - client.left);
  const int missingHeight = height - (client.bottom - client.top);
  if (missingWidth != 0 || missingHeight != 0) {
    RECT window{};
    GetWindowRect(m_hwnd, &window);
    SetWindowPos(m_hwnd, nullptr, 0, 0, window.right - window.left + missingWidth,
                 window.bottom - window.top + missingHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

int MainWindow::RunMessageLoop() {
  MSG message{};
  while (true) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) return 1;
    // The menus' shortcuts (Ctrl+O, F1) anywhere in the window, whichever
    // control has the focus.
    if (m_hwnd && m_accelerators && TranslateAcceleratorW(m_hwnd, m_accelerators, &message))
      continue;
    // Tab and Shift+Tab, Enter on the focused button, the menus' Alt keys.
    if (m_hwnd && IsDialogMessageW(m_hwnd, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

LRESULT CALLBACK MainWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* window = static_cast<MainWindow*>(creation->lpCreateParams);
    window->m_hwnd = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
  return window->OnMessage(message, wParam, lParam);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case DM_GETDEFID: {
      // Enter presses the focused button, also the one focused at start,
      // before any Tab has made it the dialog manager's default.
      HWND focus = GetFocus();
      for (std::size_t i = 0; i < m_controls.size(); ++i)
        if (m_controls[i] == focus && m_form.controls[i].kind == ui::ControlKind::CommandButton)
          return MAKELRESULT(ControlId(i), DC_HASDEFID);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(m_hwnd, focus)) m_lastFocus = focus;
      } else if (!HIWORD(wParam) && m_lastFocus) {
        // Back from a message box or another program: the focus returns to
        // the control that had it.
        SetFocus(m_lastFocus);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      if (m_lastFocus) SetFocus(m_lastFocus);
      return 0;
    case WM_SETCURSOR:
      if (m_busy && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_DPICHANGED: {
      Layout(HIWORD(wParam), false);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(m_hwnd, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      m_hwnd = nullptr;
      m_controls.clear();
      m_lastFocus = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

void MainWindow::OnCommand(int id, int notification, HWND control) {
  if (control) {
    if (notification == BN_SETFOCUS) {
      MarkDefaultButton(control);
      return;
    }
    if (notification == BN_KILLFOCUS) {
      MarkDefaultButton(nullptr);
      return;
    }
    if (notification != BN_CLICKED) return;
  } else if (notification != 0 && notification != 1) {
    return;  // neither a menu entry (0) nor an accelerator (1)
  }
  if (const std::optional<ui::Command> command = CommandOfId(m_form, id)) Run(*command);
}

void MainWindow::MarkDefaultButton(HWND focused) {
  for (std::size_t i = 0; i < m_controls.size(); ++i) {
    if (m_form.controls[i].kind != ui::ControlKind::CommandButton) continue;
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(m_controls[i], GWL_STYLE));
    const DWORD type = m_controls[i] == focused ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if ((style & BS_TYPEMASK) != type)
      SendMessageW(m_controls[i], BM_SETSTYLE, (style & ~BS_TYPEMASK) | type, TRUE);
  }
}

void MainWindow::Run(ui::Command command) {
  // One posted while a dialog of the first is up is dropped, as a click on
  // the disabled window is.
  const ui::CommandTurn turn(m_turns);
  if (!turn.Granted()) return;
  m_busy = ui::IsWork(command);
  if (m_busy) SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  ui::Run(command, m_program, m_dialogs, m_picker, *this);
  if (m_busy) {
    m_busy = false;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  }
}

std::string MainWindow::ControlText(std::string_view control) const {
  for (std::size_t i = 0; i < m_form.controls.size() && i < m_controls.size(); ++i)
    if (m_form.controls[i].name == control) return platform::Utf8Text(WindowText(m_controls[i]));
  return {};
}

std::string MainWindow::Caption() const {
  return m_hwnd ? platform::Utf8Text(WindowText(m_hwnd)) : std::string();
}

std::string_view MainWindow::Documents() const { return HelpDocuments; }

void MainWindow::Close() {
  if (m_hwnd) DestroyWindow(m_hwnd);
}

}  // namespace tesvon::win32
