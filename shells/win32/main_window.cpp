#include "shells/win32/main_window.h"

#include <algorithm>

#include "shells/win32/colour.h"
#include "shells/win32/control_id.h"
#include "shells/win32/dpi.h"
#include "shells/win32/input.h"
#include "shells/win32/label.h"
#include "shells/win32/live_region.h"
#include "shells/win32/text.h"

namespace quvenda::win32 {
namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON |
                               BS_CENTER | BS_VCENTER | BS_MULTILINE;

HFONT DefaultFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// The platform clamps a top-level window to the largest size its
// WM_GETMINMAXINFO answer allows, by default the screen plus the frame; on a
// screen smaller than the window that would shrink it and hide the controls
// beyond the edge. The window's outer size is 380 × 250 whatever the screen,
// so the largest size allowed is at least that, scaled for the DPI. (Without
// a sizing frame the operator still cannot resize it.)
void AllowTheFullSize(MINMAXINFO& limits, int dpi) {
  const LONG width = Scale(kMainWindow.width, dpi), height = Scale(kMainWindow.height, dpi);
  limits.ptMaxTrackSize.x = std::max<LONG>(limits.ptMaxTrackSize.x, width);
  limits.ptMaxTrackSize.y = std::max<LONG>(limits.ptMaxTrackSize.y, height);
  limits.ptMaxSize.x = std::max<LONG>(limits.ptMaxSize.x, width);
  limits.ptMaxSize.y = std::max<LONG>(limits.ptMaxSize.y, height);
}

// Moves and sizes a window without painting it yet: a change of DPI lays out
// everything first and then repaints once.
constexpr UINT kQuietMove = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;

void Place(HWND window, const RECT& place, UINT flags) {
  SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left,
               place.bottom - place.top, flags);
}

}  // namespace

MainWindow::MainWindow(HINSTANCE instance)
    : instance_(instance),
      layer_(*this),
      background_(CreateSolidBrush(ToColorRef(kMainWindow.background))),
      dpi_(kBaseDpi) {}

MainWindow::~MainWindow() {
  if (hwnd_ != nullptr) DestroyWindow(hwnd_);
  for (auto& field : fields_) field.reset();
  if (big_icon_ != nullptr) DestroyIcon(big_icon_);
  if (small_icon_ != nullptr) DestroyIcon(small_icon_);
  if (font_ != nullptr) DeleteObject(font_);
  DeleteObject(background_);
}

bool MainWindow::RegisterWindowClass() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  if (GetClassInfoExW(instance_, kMainWindowClass, &window_class) != 0) return true;
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  window_class.lpfnWndProc = &MainWindow::Procedure;
  window_class.hInstance = instance_;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Hollow: the window paints its own ground (dark cyan, or the system's
  // window colour under high contrast) in WM_PAINT.
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  window_class.lpszClassName = kMainWindowClass;
  return RegisterClassExW(&window_class) != 0;
}

bool MainWindow::Build() {
  if (!RegisterWindowClass() || !RegisterLabelClass(instance_)) return false;
  TakeDpiAwareness();
  high_contrast_ = HighContrastOn();
  if (high_contrast_) TakeColours();

  // Asked for at the system's DPI: the window's own is known only once it
  // exists (the primary monitor's, where it is centred).
  dpi_ = SystemDpi();
  const std::wstring title = WideFromUtf8(kMainWindow.title);
  const RECT asked = OuterRectangle();
  CreateWindowExW(0, kMainWindowClass, title.c_str(), kMainWindowStyle, asked.left, asked.top,
                  asked.right - asked.left, asked.bottom - asked.top, nullptr, nullptr, instance_,
                  this);
  if (hwnd_ == nullptr) return false;

  // The outer size is fixed whatever the frame metrics, or a DPI other than
  // the system's, made of the request; the window is then placed anew.
  dpi_ = DpiOf(hwnd_);
  const RECT place = OuterRectangle();
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  if (outer.right - outer.left != place.right - place.left ||
      outer.bottom - outer.top != place.bottom - place.top) {
    Place(hwnd_, place, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  ApplyIcons();
  font_ = CreateInterfaceFont(dpi_);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);

  if (!CreateControls()) {
    // Nothing may stay on the screen; built_ is still false, so no quit
    // message is posted that would swallow the error box.
    DestroyWindow(hwnd_);
    return false;
  }
  for (HWND control : controls_) ShowWindow(control, SW_SHOWNA);

  built_ = true;
  delivering_ = true;
  layer_.StartDelivery();
  ShowWindow(hwnd_, SW_SHOW);
  return true;
}

bool MainWindow::CreateControls() {
  for (const ControlSettings& settings : kControls) {
    HWND control = CreateControl(settings);
    if (control == nullptr) return false;
    controls_[static_cast<std::size_t>(settings.control)] = control;
    if (settings.kind == ControlKind::Field) {
      fields_[static_cast<std::size_t>(settings.control)] =
          std::make_unique<Field>(control, settings, [this](Control c, Event e) { Notify(c, e); },
                                  high_contrast_);
    }
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  }
  return true;
}

// The window's outer rectangle at dpi_: the fixed size, scaled, centred on
// the primary screen with the halving that truncates towards zero.
RECT MainWindow::OuterRectangle() const {
  const int width = Scale(kMainWindow.width, dpi_), height = Scale(kMainWindow.height, dpi_);
  const int left = CentredOrigin(GetSystemMetrics(SM_CXSCREEN), width);
  const int top = CentredOrigin(GetSystemMetrics(SM_CYSCREEN), height);
  return RECT{left, top, left + width, top + height};
}

// A control's rectangle in the client area at dpi_: place and size each
// scaled on their own, as the table gives them.
RECT MainWindow::PlaceOf(const ControlSettings& settings) const {
  const int left = Scale(settings.left, dpi_), top = Scale(settings.top, dpi_);
  return RECT{left, top, left + Scale(settings.width, dpi_), top + Scale(settings.height, dpi_)};
}

HFONT MainWindow::Font() const { return font_ != nullptr ? font_ : DefaultFont(); }

// The icon at the sizes that the title bar and the taskbar show at dpi_.
void MainWindow::ApplyIcons() {
  HICON old_big = big_icon_, old_small = small_icon_;
  const int big = Scale(32, dpi_), small = Scale(16, dpi_);
  big_icon_ = static_cast<HICON>(LoadImageW(instance_, L"DEFAULT_ICON", IMAGE_ICON, big, big, 0));
  small_icon_ =
      static_cast<HICON>(LoadImageW(instance_, L"DEFAULT_ICON", IMAGE_ICON, small, small, 0));
  SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big_icon_));
  SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small_icon_));
  if (old_big != nullptr) DestroyIcon(old_big);
  if (old_small != nullptr) DestroyIcon(old_small);
}

// The window went to a monitor of another scale: the system suggests the
// rectangle to take there. Everything is laid out again at the new DPI;
// texts, caret, selection and focus stay as they are, and nothing is painted
// until all is in place.
void MainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  if (dpi <= 0) return;
  dpi_ = dpi;
  HFONT old_font = font_;
  font_ = CreateInterfaceFont(dpi_);
  Place(hwnd_, suggested, kQuietMove);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  for (const ControlSettings& settings : kControls) {
    HWND control = HwndOf(settings.control);
    if (control == nullptr) continue;
    // Placed first: the font then decides whether a field must be taller.
    Place(control, PlaceOf(settings), kQuietMove);
    if (Field* field = FieldOf(settings.control)) field->SetDpi(dpi_);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  }
  // Only once no control holds it any more.
  if (old_font != nullptr) DeleteObject(old_font);
  ApplyIcons();
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// The client area's brush for the colours now in force, made anew; the old
// one goes once nothing paints with it any more.
void MainWindow::TakeColours() {
  HBRUSH brush = CreateSolidBrush(WindowBackground(high_contrast_));
  if (brush == nullptr) return;
  if (background_ != nullptr) DeleteObject(background_);
  background_ = brush;
}

// The system's colours or its high-contrast setting changed. With high
// contrast off before and after nothing of the window's own changes: its
// colours are the product's whatever the system's are. Otherwise every
// colour is taken again (the system's may be others now) and the window is
// repainted at once, each part straight in its new colours; texts, caret,
// selection and focus are not touched.
void MainWindow::OnColoursChanged() {
  const bool high_contrast = HighContrastOn();
  if (!high_contrast && !high_contrast_) return;
  high_contrast_ = high_contrast;
  TakeColours();
  for (const ControlSettings& settings : kControls) {
    HWND control = HwndOf(settings.control);
    if (control == nullptr) continue;
    if (Field* field = FieldOf(settings.control)) field->SetHighContrast(high_contrast_);
    if (settings.kind == ControlKind::Label) SetLabelHighContrast(control, high_contrast_);
  }
  RedrawWindow(hwnd_, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

HWND MainWindow::CreateControl(const ControlSettings& settings) {
#ifdef QUVENDA_REFUSE_CONTROL
  // Failure test build: the platform refuses to create this one control.
  if (static_cast<int>(settings.control) == QUVENDA_REFUSE_CONTROL) return nullptr;
#endif
  const int id = ControlId(settings.control);
  auto* menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
  const std::wstring text = WideFromUtf8(settings.text);
  const RECT place = PlaceOf(settings);
  const int width = place.right - place.left, height = place.bottom - place.top;
  switch (settings.kind) {
    case ControlKind::Field:
      return CreateWindowExW(Field::kExStyle, L"EDIT", text.c_str(), Field::Style(settings),
                             place.left, place.top, width, height, hwnd_, menu, instance_, nullptr);
    case ControlKind::Button:
      return CreateWindowExW(0, L"BUTTON", text.c_str(), kButtonStyle, place.left, place.top,
                             width, height, hwnd_, menu, instance_, nullptr);
    case ControlKind::Label:
      return CreateLabel(instance_, hwnd_, settings, id, place, high_contrast_);
  }
  return nullptr;
}

int MainWindow::Run() {
  if (hwnd_ == nullptr || IsWindow(hwnd_) == 0) return 0;
  MSG message{};
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) return -1;
    if (PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool MainWindow::PreTranslate(const MSG& message) {
  // Every message is offered; the layer consumes nothing that is not key or
  // mouse input addressed to the window or one of its controls.
  Addressee addressee = Addressee::Foreign;
  Control control = Control::TopUp;
  if (hwnd_ != nullptr && message.hwnd != nullptr) {
    if (message.hwnd == hwnd_) {
      addressee = Addressee::MainWindow;
    } else if (auto found = ControlOf(message.hwnd)) {
      addressee = Addressee::Control;
      control = *found;
    }
  }
  const HeldModifiers held =
      InputKindOf(message.message) == InputKind::Other ? HeldModifiers{} : ReadHeldModifiers();
  return layer_.PreTranslateInput(
      ToInputMessage(message.message, message.wParam, addressee, control, held));
}

LRESULT CALLBACK MainWindow::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETMINMAXINFO) {
    // Also the first message of CreateWindowEx, before WM_NCCREATE: it needs
    // nothing of the window's own.
    const LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
    const auto* window = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    AllowTheFullSize(*reinterpret_cast<MINMAXINFO*>(lparam),
                     window != nullptr ? window->dpi_ : DpiOf(hwnd));
    return result;
  }
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* window = static_cast<MainWindow*>(create->lpCreateParams);
    window->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (window == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return window->OnMessage(message, wparam, lparam);
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_PRINTCLIENT:
      // Themed push buttons ask their parent to paint what shows through
      // their rounded corners; without this the corners stay unpainted.
      PaintBackground(reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_COMMAND:
      OnCommand(wparam, lparam);
      return 0;
    case WM_CTLCOLOREDIT:
      if (auto control = ControlOf(reinterpret_cast<HWND>(lparam))) {
        if (Field* field = FieldOf(*control)) {
          return reinterpret_cast<LRESULT>(field->Colours(reinterpret_cast<HDC>(wparam)));
        }
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) layer_.OnDeactivate();
      break;  // the default processing gives the window the focus when activated
    case WM_SETFOCUS:
      layer_.OnWindowFocus();
      return 0;
    case WM_CLOSE:
      // Nothing is ever unsaved: every close request is granted at once.
      DestroyWindow(hwnd_);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_SYSCOLORCHANGE:
      // The system's controls learn of it from their parent, as common
      // controls expect.
      for (HWND control : controls_) {
        if (control != nullptr) SendMessageW(control, WM_SYSCOLORCHANGE, wparam, lparam);
      }
      OnColoursChanged();
      return 0;
    case WM_SETTINGCHANGE:
      if (wparam == SPI_SETHIGHCONTRAST) OnColoursChanged();
      break;
    case WM_DPICHANGED:
      OnDpiChanged(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    case WM_DESTROY:
      delivering_ = false;
      if (built_) PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      HWND hwnd = hwnd_;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      controls_.fill(nullptr);
      return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wparam, lparam);
}

void MainWindow::OnPaint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd_, &paint);
  if (dc != nullptr) PaintBackground(dc);
  EndPaint(hwnd_, &paint);
#ifdef QUVENDA_CLOSE_AFTER_FIRST_PAINT
  // Start-up measurement build: the window has been shown and painted once.
  if (!painted_) {
    painted_ = true;
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  }
#endif
}

void MainWindow::PaintBackground(HDC dc) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, background_);
}

void MainWindow::OnCommand(WPARAM wparam, LPARAM lparam) {
  auto* from = reinterpret_cast<HWND>(lparam);
  const auto control = ControlOf(from);
  if (!control) return;
  switch (SettingsOf(*control).kind) {
    case ControlKind::Button:
      if (HIWORD(wparam) == BN_CLICKED) Notify(*control, Event::Clicked);
      break;
    case ControlKind::Field:
      // Reflected: the field raises its own notifications.
      SendMessageW(from, WM_COMMAND, wparam, lparam);
      break;
    case ControlKind::Label:
      break;
  }
}

void MainWindow::Notify(Control control, Event event) {
  if (delivering_) layer_.RaiseEvent(control, event);
}

std::optional<Control> MainWindow::ControlOf(HWND hwnd) const {
  if (hwnd == nullptr || hwnd_ == nullptr) return std::nullopt;
  // Walk up from whatever child the message went to, up to the main window.
  for (HWND current = hwnd; current != nullptr && current != hwnd_;
       current = GetAncestor(current, GA_PARENT)) {
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      if (controls_[i] == current) return static_cast<Control>(i);
    }
    if ((GetWindowLongPtrW(current, GWL_STYLE) & WS_CHILD) == 0) break;
  }
  return std::nullopt;
}

HWND MainWindow::HwndOf(Control control) const {
  return controls_[static_cast<std::size_t>(control)];
}

Field* MainWindow::FieldOf(Control control) const {
  return fields_[static_cast<std::size_t>(control)].get();
}

std::string MainWindow::ReadContent(Control field) {
  Field* f = FieldOf(field);
  if (f == nullptr || HwndOf(field) == nullptr) return {};
  return GbkFromWide(f->Text());
}

void MainWindow::WriteContent(Control field, std::string_view gbk_text) {
  Field* f = FieldOf(field);
  if (f == nullptr || HwndOf(field) == nullptr) return;
  f->Write(WideFromGbk(gbk_text));
}

// The result field is a live region: the event makes a screen reader read
// it again, its name (the caption) and its new text.
void MainWindow::AnnounceResult(Control field) {
  Field* f = FieldOf(field);
  if (f == nullptr || HwndOf(field) == nullptr || !IsLiveRegion(field)) return;
  AnnounceLiveRegionChange(f->hwnd());
}

void MainWindow::GiveFocus(Control control) {
  HWND target = HwndOf(control);
  if (target == nullptr || GetFocus() == target) return;
  SetFocus(target);
}

std::optional<Control> MainWindow::FocusedControl() const { return ControlOf(GetFocus()); }

bool MainWindow::IsAvailable(Control control) const {
  HWND hwnd = HwndOf(control);
  return hwnd != nullptr && IsWindow(hwnd) != 0 && IsWindowVisible(hwnd) != 0 &&
         IsWindowEnabled(hwnd) != 0;
}

bool MainWindow::IsEnabled(Control control) const {
  HWND hwnd = HwndOf(control);
  return hwnd != nullptr && IsWindowEnabled(hwnd) != 0;
}

void MainWindow::RequestClose() {
  if (hwnd_ != nullptr) SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

}  // namespace quvenda::win32
