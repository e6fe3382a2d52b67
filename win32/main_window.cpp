/*
 * Builds and runs the Windows main window from a ui::Form. Create registers the class, makes the
 * menu bar and passes `this` to CreateWindowExW so that Procedure can attach the object to the
 * window. It then creates the child controls and accelerators, lays them out at the window's DPI
 * and sets the first focus. WM_COMMAND flows through OnCommand and Run into ui::Run, which
 * receives the program, dialogs, picker and this window. controls_ is indexed exactly like
 * form_.controls, and WM_NCDESTROY clears it along with hwnd_ and lastFocus_.
 */
#include "win32/main_window.h"

#include <algorithm>

#include "log/log_store.h"
#include "platform/windows_system.h"
#include "win32/form_layout.h"
#include "win32/resource_ids.h"

namespace tesvon::win32 {
namespace {

// Registered once per process; a second registration's ERROR_CLASS_ALREADY_EXISTS is accepted in
// Create.
constexpr wchar_t WindowClass[] = L"TesvonMainWindow";
// Shared by CreateWindowExW and FrameFor, so the frame reckoned matches the real window.
// WS_CLIPCHILDREN keeps the background paint off the controls.
constexpr DWORD Style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD ExStyle = 0;

// A function of user32 that older Windows lacks: null there.
template <typename Function>
Function User32(const char* name) {
  // GetProcAddress gives null for a missing export. The cast goes through a plain function pointer
  // to change the pointer's type.
  const FARPROC address = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

UINT SystemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A zero or negative answer falls back to 96, Windows' default DPI.
  return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

UINT WindowDpi(HWND hwnd) {
  // Looked up once per process. Where GetDpiForWindow exists, each monitor's own DPI is used.
  static const auto ForWindow = User32<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  if (ForWindow) {
    const UINT dpi = ForWindow(hwnd);
    if (dpi > 0) return dpi;
  }
  return SystemDpi();
}

// The system's font for text in windows and dialogs (the message font), at
// `dpi`.
HFONT DefaultFont(UINT dpi) {
  static const auto ForDpi =
      User32<BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT)>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // Without the per-DPI call, the metrics come at the system DPI and are scaled. An lfHeight of
  // -12 at 96 becomes -18 for a 144-DPI window. If both calls fail, the stock GUI font is used.
  if (!ForDpi || !ForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi),
                                            static_cast<int>(SystemDpi()));
  }
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

RECT FrameFor(int clientWidth, int clientHeight, UINT dpi) {
  static const auto ForDpi =
      User32<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, clientWidth, clientHeight};
  // TRUE because the window has a menu bar. The result's right-left and bottom-top are the full
  // window size.
  if (!ForDpi || !ForDpi(&frame, Style, TRUE, ExStyle, dpi))
    AdjustWindowRectEx(&frame, Style, TRUE, ExStyle);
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
  // Center, and any value not listed, falls through to the shared return.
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
  // The extra character is room for the NUL GetWindowTextW writes. The resize keeps only the
  // characters it copied, and a failure leaves the text empty.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  const int length = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance, ui::Program& program, ui::Dialogs& dialogs,
                       ui::FilePicker& picker, const ui::Form& form)
    : instance_(instance), program_(program), dialogs_(dialogs), picker_(picker), form_(form) {}

MainWindow::~MainWindow() {
  // DestroyWindow sends WM_DESTROY, which posts the quit message, and WM_NCDESTROY, which clears
  // hwnd_. The font is deleted only after the controls using it are gone.
  if (hwnd_) DestroyWindow(hwnd_);
  if (accelerators_) DestroyAcceleratorTable(accelerators_);
  if (font_) DeleteObject(font_);
}

bool MainWindow::Create(int show) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = Procedure;
  windowClass.hInstance = instance_;
  windowClass.hIcon = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(TESVON_ICON),
                                                    IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                    GetSystemMetrics(SM_CYICON), LR_SHARED));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(TESVON_ICON),
                                                      IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The face of buttons and dialogs, as the form's background always was.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = WindowClass;
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

  // Built before the window and handed to it; if creation fails, the menu has no owner and is
  // destroyed here.
  HMENU menuBar = CreateMenuBar();
  const std::wstring caption = platform::WideText(form_.caption);
  // The size follows once the window knows its monitor's DPI.
  hwnd_ = CreateWindowExW(ExStyle, WindowClass, caption.c_str(), Style, CW_USEDEFAULT, 0,
                          CW_USEDEFAULT, 0, nullptr, menuBar, instance_, this);
  if (!hwnd_) {
    DestroyMenu(menuBar);
    return false;
  }
  // The controls must exist before Layout moves them, and Layout's resize must come before the
  // window is shown.
  CreateControls();
  CreateAccelerators();
  Layout(WindowDpi(hwnd_), true);
  ShowWindow(hwnd_, show);
  UpdateWindow(hwnd_);

  // The focus starts on the first control of the tab order.
  const std::vector<std::size_t> tabOrder = ui::TabOrder(form_);
  // For frmMain this is Command1 (tab index 0). Marking it default makes Enter press it straight
  // away.
  if (!tabOrder.empty()) lastFocus_ = controls_[tabOrder.front()];
  if (lastFocus_) {
    SetFocus(lastFocus_);
    MarkDefaultButton(lastFocus_);
  }
  return true;
}

void MainWindow::CreateControls() {
  // Filled by table index whatever the creation order, so controls_[i] always belongs to
  // form_.controls[i].
  controls_.assign(form_.controls.size(), nullptr);
  // Windows' Tab key walks the controls in the order they were made: those
  // in the tab order first, by their place in it, then the rest.
  std::vector<std::size_t> order = ui::TabOrder(form_);
  // frmMain's creation order becomes 0, 1, 2, 4, then the label at 3.
  for (std::size_t i = 0; i < form_.controls.size(); ++i)
    if (form_.controls[i].tabIndex == ui::NoTabStop) order.push_back(i);

  for (const std::size_t i : order) {
    const ui::Control& control = form_.controls[i];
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
    // Created at zero size; Layout places it. The child identity is ControlId(i), which
    // CommandOfId maps back.
    controls_[i] = CreateWindowExW(exStyle, windowClass, text.c_str(), style, 0, 0, 0, 0, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(i))),
                                   instance_, nullptr);
    // No length limit: 0 lifts the edit control's default one.
    if (control.kind == ui::ControlKind::TextBox) SendMessageW(controls_[i], EM_SETLIMITTEXT, 0, 0);
  }
}

HMENU MainWindow::CreateMenuBar() {
  HMENU bar = CreateMenu();
  for (std::size_t m = 0; m < form_.menus.size(); ++m) {
    const ui::Menu& menu = form_.menus[m];
    HMENU popup = CreatePopupMenu();
    for (std::size_t e = 0; e < menu.entries.size(); ++e) {
      const ui::MenuEntry& entry = menu.entries[e];
      if (entry.IsSeparator()) {
        // Separators take no identity, but MenuEntryId still counts them, so later entries keep
        // their table index.
        AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
        continue;
      }
      // For example "ＢＢＳテキストを開く(&O)\tCtrl+O".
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
  for (std::size_t m = 0; m < form_.menus.size(); ++m) {
    const ui::Menu& menu = form_.menus[m];
    for (std::size_t e = 0; e < menu.entries.size(); ++e) {
      // The key uses the entry's own identity, so it sends the same WM_COMMAND as a click, with
      // notification 1.
      if (const auto key = Accelerator(menu.entries[e].shortcut, MenuEntryId(m, e)))
        keys.push_back(*key);
    }
  }
  // With no shortcuts, no table is made; RunMessageLoop then skips TranslateAcceleratorW.
  if (!keys.empty())
    accelerators_ = CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

void MainWindow::Layout(UINT dpi, bool resize) {
  const int d = static_cast<int>(dpi);
  // The new font is created and handed to every control before the old one is deleted, so no
  // control keeps a deleted font.
  HFONT font = DefaultFont(dpi);
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const ui::TwipRect& bounds = form_.controls[i].bounds;
    // At 144 DPI a 3255-twip width is 468720 + 720 over 1440, which is 326 pixels; at 96 DPI it is
    // exactly 217.
    MoveWindow(controls_[i], ui::TwipsToPixels(bounds.left, d), ui::TwipsToPixels(bounds.top, d),
               ui::TwipsToPixels(bounds.width, d), ui::TwipsToPixels(bounds.height, d), TRUE);
    SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
  if (font_) DeleteObject(font_);
  font_ = font;
  // On WM_DPICHANGED the system supplies the window's new rectangle, so only the controls move.
  if (!resize) return;

  // frmMain's 3465 by 1770 twips give a 231 by 118 pixel client area at 96 DPI.
  const int width = ui::TwipsToPixels(form_.client.width, d);
  const int height = ui::TwipsToPixels(form_.client.height, d);
  RECT frame = FrameFor(width, height, dpi);
  SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // A menu bar that needs two lines takes more than the frame reckoned with;
  // the client area is made the form's size whatever the frame took.
  RECT client{};
  GetClientRect(hwnd_, &client);
  // Positive when the client came out smaller than the form, for example when the menu bar
  // wrapped. The window then grows by exactly that amount.
  const int missingWidth = width - (client.right - client.left);
  const int missingHeight = height - (client.bottom - client.top);
  if (missingWidth != 0 || missingHeight != 0) {
    RECT window{};
    GetWindowRect(hwnd_, &window);
    SetWindowPos(hwnd_, nullptr, 0, 0, window.right - window.left + missingWidth,
                 window.bottom - window.top + missingHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

int MainWindow::RunMessageLoop() {
  MSG message{};
  while (true) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // Zero means WM_QUIT, whose wParam is PostQuitMessage's code; -1 is a failure of GetMessageW
    // itself.
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) return 1;
    // The menus' shortcuts (Ctrl+O, F1) anywhere in the window, whichever
    // control has the focus.
    if (hwnd_ && accelerators_ && TranslateAcceleratorW(hwnd_, accelerators_, &message)) continue;
    // Tab and Shift+Tab, Enter on the focused button, the menus' Alt keys.
    if (hwnd_ && IsDialogMessageW(hwnd_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

LRESULT CALLBACK MainWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages that arrive before WM_NCCREATE find no pointer stored and go straight to
  // DefWindowProcW.
  if (message == WM_NCCREATE) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* window = static_cast<MainWindow*>(creation->lpCreateParams);
    // Set here so OnMessage can use hwnd_ during creation.
    window->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
  return window->OnMessage(message, wParam, lParam);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // The low word is the identity and the high word the notification; lParam is the control's
      // handle, or null for a menu or accelerator.
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case DM_GETDEFID: {
      // Enter presses the focused button, also the one focused at start,
      // before any Tab has made it the dialog manager's default.
      HWND focus = GetFocus();
      for (std::size_t i = 0; i < controls_.size(); ++i)
        if (controls_[i] == focus && form_.controls[i].kind == ui::ControlKind::CommandButton)
          return MAKELRESULT(ControlId(i), DC_HASDEFID);
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        // Remembered only for the window's own children, so a focus in another program is never
        // restored.
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
      } else if (!HIWORD(wParam) && lastFocus_) {
        // Back from a message box or another program: the focus returns to
        // the control that had it.
        SetFocus(lastFocus_);
        return 0;
      }
      break;
    case WM_SETFOCUS:
      // The frame window itself never keeps the focus; it passes it on to the remembered control.
      if (lastFocus_) SetFocus(lastFocus_);
      return 0;
    case WM_SETCURSOR:
      // Limited to the client area, so the frame still shows its resize cursors while a command
      // runs.
      if (busy_ && LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_DPICHANGED: {
      // The high word is the new vertical DPI. Controls and font are redone first, then the window
      // takes the system's suggested rectangle.
      Layout(HIWORD(wParam), false);
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY:
      // The last message a window receives. Clearing here keeps the destructor and Close from
      // destroying it twice and makes Caption return empty.
      hwnd_ = nullptr;
      controls_.clear();
      lastFocus_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void MainWindow::OnCommand(int id, int notification, HWND control) {
  // A control's notifications: focus changes move the default button, and anything other than a
  // click, such as the edit box's notifications, is ignored.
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
  // Any identity known to the form runs, even one whose command is Command::None.
  if (const std::optional<ui::Command> command = CommandOfId(form_, id)) Run(*command);
}

void MainWindow::MarkDefaultButton(HWND focused) {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (form_.controls[i].kind != ui::ControlKind::CommandButton) continue;
    // Only buttons whose push-button type differs are restyled, so unchanged buttons are not
    // redrawn. A null `focused` makes every button plain.
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(controls_[i], GWL_STYLE));
    const DWORD type = controls_[i] == focused ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    if ((style & BS_TYPEMASK) != type)
      SendMessageW(controls_[i], BM_SETSTYLE, (style & ~BS_TYPEMASK) | type, TRUE);
  }
}

void MainWindow::Run(ui::Command command) {
  // One posted while a dialog of the first is up is dropped, as a click on
  // the disabled window is.
  const ui::CommandTurn turn(turns_);
  if (!turn.Granted()) return;
  // Only work commands show the wait cursor; WM_SETCURSOR keeps it in place until busy_ is
  // cleared.
  busy_ = ui::IsWork(command);
  if (busy_) SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  // The window passes itself as the fifth argument, which lets the command read controls and close
  // the window through the members below.
  ui::Run(command, program_, dialogs_, picker_, *this);
  if (busy_) {
    busy_ = false;
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  }
}

std::string MainWindow::ControlText(std::string_view control) const {
  // Looked up by form name, so LineWidthField finds Text1 at index 4. An unknown name, or a call
  // before the controls exist, gives empty text.
  for (std::size_t i = 0; i < form_.controls.size() && i < controls_.size(); ++i)
    if (form_.controls[i].name == control) return platform::Utf8Text(WindowText(controls_[i]));
  return {};
}

std::string MainWindow::Caption() const {
  // Read back from the window, so the result is whatever the title bar shows now, in UTF-8.
  return hwnd_ ? platform::Utf8Text(WindowText(hwnd_)) : std::string();
}

std::string_view MainWindow::Documents() const { return HelpDocuments; }

void MainWindow::Close() {
  // Destroying the window posts the quit message, and RunMessageLoop then returns 0.
  if (hwnd_) DestroyWindow(hwnd_);
}

}  // namespace tesvon::win32
