// Drives the real quvenda.exe the way an operator does, from a second process
// in the same (virtual) desktop: real keystrokes and clicks through SendInput,
// field texts read with WM_GETTEXT, the focus read with GetGUIThreadInfo, and
// the exit code checked. The scenarios come from the files of
// tests/scenarios, which the Linux runner executes too; what stays here in
// code is what cannot be said as data: styles, places, pixels, the start-up
// failure. Each scenario starts a fresh program.
//
//   driver.exe PROGRAM LOG EXCHANGE_FOLDER FAILING_PROGRAM [--trace] FILE...
//
// Writes one line per check to LOG and ends with "RESULT <passed> <failed>";
// exits with 0 only when every check passed. With --trace it runs only the
// files and writes, after every step, the four fields and the focus.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/controls.h"
#include "shells/win32/control_id.h"
#include "shells/win32/text.h"
#include "shells/win32/win.h"
#include "tests/scenarios/scenario.h"
#include "tests/win32/capture.h"
#include "tests/win32/client.h"
#include "tests/win32/default_font.h"
#include "tests/win32/settle_hook.h"

namespace {

using quvenda::Control;
using quvenda::kControlCount;
using quvenda::kControls;
using quvenda::SettingsOf;
using quvenda::win32::ControlId;
using quvenda::win32::WideFromUtf8;
using namespace quvenda::test_client;

constexpr DWORD kTimeoutMs = 5000;
// A program starting on a machine that many others load can take a while
// to show its window; one that does not show it in a minute is broken.
constexpr DWORD kStartMs = 60000;

CheckLog g_log;
std::string g_scenario;

void Log(const std::string& line) { g_log.Line(line); }

POINT g_last_click{-1, -1};

// Each check names the scenario; a failed one says where the pointer and the
// foreground were.
bool Check(bool ok, const std::string& what) {
  if (ok) return g_log.Check(true, g_scenario + ": " + what);
  POINT cursor{};
  GetCursorPos(&cursor);
  char where[160];
  std::snprintf(where, sizeof where, " [cursor %ld,%ld; last click %ld,%ld; foreground %p]",
                cursor.x, cursor.y, g_last_click.x, g_last_click.y,
                static_cast<void*>(GetForegroundWindow()));
  return g_log.Check(false, g_scenario + ": " + what + where);
}

bool CheckText(const std::wstring& actual, const std::wstring& expected, const std::string& what) {
  return Check(actual == expected, what + " (expected \"" + Narrow(expected) + "\", got \"" +
                                       Narrow(actual) + "\")");
}

// ---------------------------------------------------------------- input

namespace settle = quvenda::settle;

// Every key and button event the driver sends carries a tag of its own in
// dwExtraInfo, so that the program's thread can tell when it has taken it
// (see Settle). Pointer moves carry none: the system may merge them.
std::uint32_t g_serial = 0;  // of the last tagged event sent
// When the last press was sent; the system stamps it no later.
std::chrono::steady_clock::time_point g_last_press{};

void Send(INPUT* inputs, UINT count) {
  for (UINT i = 0; i < count; ++i) {
    INPUT& input = inputs[i];
    if (input.type == INPUT_MOUSE &&
        (input.mi.dwFlags & ~static_cast<DWORD>(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE)) == 0) {
      continue;
    }
    g_serial = g_serial % settle::kSerialMask + 1;
    const ULONG_PTR tag = settle::kMark | g_serial;
    if (input.type == INPUT_KEYBOARD) input.ki.dwExtraInfo = tag;
    if (input.type == INPUT_MOUSE) input.mi.dwExtraInfo = tag;
  }
  SendInput(count, inputs, sizeof(INPUT));
  for (UINT i = 0; i < count; ++i) {
    if (inputs[i].type == INPUT_MOUSE && (inputs[i].mi.dwFlags & MOUSEEVENTF_LEFTDOWN) != 0) {
      g_last_press = std::chrono::steady_clock::now();
    }
  }
}

// One key going down or up, as the keyboard sends it, tagged as every input
// of the driver is.
void Key(WORD vk, bool down) {
  INPUT input = KeyInput(vk, down);
  Send(&input, 1);
}

void Tap(WORD vk) {
  Key(vk, true);
  Key(vk, false);
}

void PressWith(WORD modifier, WORD vk) {
  Key(modifier, true);
  Tap(vk);
  Key(modifier, false);
}

void Type(const std::wstring& text) {
  for (wchar_t c : text) {
    const SHORT scan = VkKeyScanW(c);
    const auto vk = static_cast<WORD>(scan & 0xFF);
    if ((scan & 0x100) != 0) {
      PressWith(VK_SHIFT, vk);
    } else {
      Tap(vk);
    }
  }
}

bool CursorAt(POINT point) {
  POINT now{};
  GetCursorPos(&now);
  return now.x == point.x && now.y == point.y;
}

// Moves the cursor and waits until it stays there: wine's X11 side can echo
// an older pointer position back shortly after a move, and a press must not
// land where the cursor was before. Absolute coordinates are 0..65535 across
// the screen.
void MoveCursor(POINT screen) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  for (int attempt = 0; attempt < 20; ++attempt) {
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = (screen.x * 65536 + width - 1) / width;
    move.mi.dy = (screen.y * 65536 + height - 1) / height;
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    Send(&move, 1);
    if (WaitFor([&] { return CursorAt(screen); }, 500)) {
      Sleep(40);
      PumpMessages();
      if (CursorAt(screen)) return;
    }
  }
}

// The left button going down or up at that point. The event carries the
// point itself: a pointer position that wine's X11 side echoes back late
// cannot then come between the move and the button.
INPUT ButtonAt(POINT screen, bool down) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = (screen.x * 65536 + GetSystemMetrics(SM_CXSCREEN) - 1) / GetSystemMetrics(SM_CXSCREEN);
  input.mi.dy = (screen.y * 65536 + GetSystemMetrics(SM_CYSCREEN) - 1) / GetSystemMetrics(SM_CYSCREEN);
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
  return input;
}

// The button at the point of the last click or press.
void MouseButton(bool down) {
  INPUT input = ButtonAt(g_last_click, down);
  Send(&input, 1);
}

void ClickAt(POINT screen) {
  g_last_click = screen;
  MoveCursor(screen);
  INPUT inputs[2] = {ButtonAt(screen, true), ButtonAt(screen, false)};
  Send(inputs, 2);
}

bool SetClipboardText(const std::wstring& text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool ok = false;
  if (memory != nullptr) {
    void* target = GlobalLock(memory);
    std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<wchar_t*>(target));
    GlobalUnlock(memory);
    ok = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!ok) GlobalFree(memory);
  }
  CloseClipboard();
  return ok;
}

// ---------------------------------------------------------------- settling

// A thread watched through the hook DLL (settle_hook.h): the mapping it
// reports into and its hooks, for as long as this lives.
class Watch {
 public:
  explicit Watch(DWORD thread) {
    wchar_t name[64];
    settle::MappingName(thread, name);
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  sizeof(settle::Shared), name);
    if (mapping_ == nullptr) return;
    shared_ = static_cast<settle::Shared*>(
        MapViewOfFile(mapping_, FILE_MAP_WRITE | FILE_MAP_READ, 0, 0, sizeof(settle::Shared)));
    if (shared_ != nullptr) hooked_ = QuvendaSettleWatch(thread, &taken_hook_, &probe_hook_) != FALSE;
  }
  ~Watch() {
    if (hooked_) {
      UnhookWindowsHookEx(taken_hook_);
      UnhookWindowsHookEx(probe_hook_);
    }
    if (shared_ != nullptr) UnmapViewOfFile(const_cast<settle::Shared*>(shared_));
    if (mapping_ != nullptr) CloseHandle(mapping_);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;

  bool ok() const { return hooked_; }
  // Whether the thread has taken the event of that serial (events are
  // taken in the order they were sent).
  bool Took(std::uint32_t serial) const {
    const auto taken = static_cast<std::uint32_t>(InterlockedCompareExchange(&shared_->taken, 0, 0));
    return taken != 0 && ((taken - serial) & settle::kSerialMask) < settle::kSerialMask / 2;
  }
  LONG probe() const { return InterlockedCompareExchange(&shared_->probe, 0, 0); }
  bool numlock() const { return InterlockedCompareExchange(&shared_->numlock, 0, 0) != 0; }
  bool key_numlock() const { return InterlockedCompareExchange(&shared_->key_numlock, 0, 0) != 0; }
  POINT point() const {
    return {InterlockedCompareExchange(&shared_->x, 0, 0), InterlockedCompareExchange(&shared_->y, 0, 0)};
  }
  DWORD queue() const { return static_cast<DWORD>(InterlockedCompareExchange(&shared_->queue, 0, 0)); }

 private:
  HANDLE mapping_ = nullptr;
  settle::Shared* shared_ = nullptr;
  HHOOK taken_hook_ = nullptr;
  HHOOK probe_hook_ = nullptr;
  bool hooked_ = false;
};

// The driver's own thread, which takes the input while a window of the
// driver is the active one (after `deactivate`).
std::unique_ptr<Watch> g_own;

// ---------------------------------------------------------------- the program

std::wstring g_program;
const std::wstring kTitle = L"Quvenda1.01";

struct BrokenRun {};  // thrown when the program cannot be driven any further

class Program {
 public:
  Program() : process_(g_program) {
    if (process_.failed_tries() > 0) {
      Log("note  " + g_scenario + ": wine failed to create the process " +
          std::to_string(process_.failed_tries()) + " time(s), error " +
          std::to_string(process_.last_error()));
    }
    if (!Check(process_.started(), "the program starts")) throw BrokenRun{};
    const bool found = WaitFor([this] {
      main_ = FindProcessWindow(process_.id(), kTitle.c_str());
      return main_ != nullptr;
    }, kStartMs);
    if (!Check(found, "a window titled Quvenda1.01 appears")) throw BrokenRun{};
    thread_ = GetWindowThreadProcessId(main_, nullptr);
    watch_ = std::make_unique<Watch>(thread_);
    if (!Check(watch_->ok(), "the driver's hooks are set on the program's thread")) throw BrokenRun{};
    for (const auto& settings : kControls) {
      controls_[static_cast<std::size_t>(settings.control)] =
          GetDlgItem(main_, ControlId(settings.control));
    }
    if (!Check(WaitFor([this] { return Focus() == hwnd(Control::TopUp); }, kStartMs),
               "the focus is in 编辑框1 after start-up")) {
      throw BrokenRun{};
    }
  }

  // Closed the normal way if the scenario left it open; ended by force only
  // when that does not work.
  ~Program() {
    if (!process_.Ended(0)) {
      PostMessageW(main_, WM_CLOSE, 0, 0);
      process_.Ended(kTimeoutMs);
    }
  }

  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  HWND main() const { return main_; }
  DWORD thread() const { return thread_; }
  const Watch& watch() const { return *watch_; }
  HWND hwnd(Control control) const { return controls_[static_cast<std::size_t>(control)]; }

  HWND Focus() const { return FocusOf(thread_); }

  std::wstring Text(Control control) const { return WindowText(hwnd(control)); }

  bool WaitFocus(Control control, DWORD timeout_ms = kTimeoutMs) const {
    return WaitFor([&] { return Focus() == hwnd(control); }, timeout_ms);
  }
  bool WaitText(Control control, const std::wstring& text) const {
    return WaitFor([&] { return Text(control) == text; });
  }

  // Screen point inside the control's client area (for a field: its text line).
  POINT ClientCentre(Control control) const {
    RECT client{};
    GetClientRect(hwnd(control), &client);
    POINT point{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    ClientToScreen(hwnd(control), &point);
    return point;
  }

  // Names the control that has the focus, for messages.
  std::string FocusName() const {
    HWND focus = Focus();
    for (const auto& settings : kControls) {
      if (hwnd(settings.control) == focus) return std::string(settings.role);
    }
    return focus == main_ ? "the main window" : "something else";
  }

  bool Exited(DWORD timeout_ms) const { return process_.Ended(timeout_ms); }
  DWORD ExitCode() const { return process_.ExitCode(); }

 private:
  Process process_;
  HWND main_ = nullptr;
  DWORD thread_ = 0;
  std::unique_ptr<Watch> watch_;
  HWND controls_[kControlCount]{};
};

// Esc closes the window; the process ends with code 0.
void CloseWithEsc(Program& app) {
  Tap(VK_ESCAPE);
  if (Check(app.Exited(kTimeoutMs), "Esc ends the process")) {
    Check(app.ExitCode() == 0, "exit code 0 after Esc (got " + std::to_string(app.ExitCode()) + ")");
  }
}

// ---------------------------------------------------------------- screenshot

// The folder through which the launching script takes screenshots
// (tests/win32/capture.h).
std::wstring g_exchange;

Capture CaptureWindow(HWND window) { return quvenda::test_client::CaptureWindow(g_exchange, window); }

// Text is drawn with smoothed, gamma-corrected edges, and thin stems never
// reach the full ink colour: a pixel counts as ink of `ink` on `ground` when
// it lies near the blend between the two, at least half-way towards the ink.
bool IsInk(std::uint32_t pixel, std::uint32_t ink, std::uint32_t ground) {
  double p[3], c[3], g[3];
  double along = 0, length = 0;
  for (int i = 0; i < 3; ++i) {
    p[i] = static_cast<double>((pixel >> (8 * i)) & 0xFFu);
    c[i] = static_cast<double>((ink >> (8 * i)) & 0xFFu);
    g[i] = static_cast<double>((ground >> (8 * i)) & 0xFFu);
    along += (p[i] - g[i]) * (c[i] - g[i]);
    length += (c[i] - g[i]) * (c[i] - g[i]);
  }
  const double alpha = along / length;
  double off = 0;
  for (int i = 0; i < 3; ++i) {
    const double on_blend = g[i] + alpha * (c[i] - g[i]);
    off += (p[i] - on_blend) * (p[i] - on_blend);
  }
  return alpha >= 0.5 && std::sqrt(off) <= 60;
}

std::string Hex(std::uint32_t pixel) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%06lX", static_cast<unsigned long>(pixel));
  return buffer;
}

// ---------------------------------------------------------------- scenarios

// What each control must be, from its row's settings: the styles every
// control gets, shown and never disabled, plus those of its kind.
struct ExpectedWindow {
  const wchar_t* class_name;
  DWORD style;
  DWORD ex_style;
};

ExpectedWindow ExpectedFor(const quvenda::ControlSettings& settings) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_VISIBLE | (settings.tab_stop ? WS_TABSTOP : 0);
  switch (settings.kind) {
    case quvenda::ControlKind::Field:
      // Single line, scrolling sideways, selection hidden without the focus
      // (no ES_NOHIDESEL), sunken edge and no plain border.
      style |= ES_AUTOHSCROLL;
      if (settings.align == quvenda::Align::Right) style |= ES_RIGHT;
      if (settings.align == quvenda::Align::Centre) style |= ES_CENTER;
      return {L"Edit", style, WS_EX_CLIENTEDGE};
    case quvenda::ControlKind::Button:
      // An ordinary push button, never the default one.
      return {L"Button", style | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE, 0};
    case quvenda::ControlKind::Label:
      return {L"QuvendaLabel", style, 0};
  }
  return {L"", 0, 0};
}

void WindowAndControls() {
  Program app;
  HWND main = app.main();
  RECT outer{};
  GetWindowRect(main, &outer);
  const int left = quvenda::CentredOrigin(GetSystemMetrics(SM_CXSCREEN), 380);
  const int top = quvenda::CentredOrigin(GetSystemMetrics(SM_CYSCREEN), 250);
  Check(outer.left == left && outer.top == top && outer.right - outer.left == 380 &&
            outer.bottom - outer.top == 250,
        "outer rectangle " + std::to_string(outer.left) + "," + std::to_string(outer.top) + " " +
            std::to_string(outer.right - outer.left) + "x" +
            std::to_string(outer.bottom - outer.top) + " is centred and 380x250");
  if (GetSystemMetrics(SM_CXSCREEN) == 1366 && GetSystemMetrics(SM_CYSCREEN) == 768) {
    Check(outer.left == 493 && outer.top == 259, "on 1366x768 the window starts at (493, 259)");
  }
  // Windows itself adds WS_CLIPSIBLINGS to every top-level window, and
  // WS_VISIBLE comes with showing it.
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(main, GWL_STYLE));
  Check((style & ~static_cast<DWORD>(WS_VISIBLE | WS_CLIPSIBLINGS)) == 0x02C80000u,
        "window style 0x02C80000 (got " + Hex(style) + ")");
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(main, GWL_EXSTYLE));
  Check((ex_style & ~static_cast<DWORD>(WS_EX_WINDOWEDGE)) == 0, "no extended style of its own");
  Check(GetWindow(main, GW_OWNER) == nullptr, "no owner window");
  constexpr DWORD kClassStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  Check(GetClassLongPtrW(main, GCL_STYLE) == kClassStyle, "window class styles");
  Check(GetClassLongPtrW(app.hwnd(Control::TopUpCaption), GCL_STYLE) == kClassStyle,
        "label class styles");
  // (The icons are checked on the screenshot: wine answers no WM_GETICON
  // from another process.)

  for (const auto& settings : kControls) {
    HWND control = app.hwnd(settings.control);
    const std::string name = std::string(settings.role);
    if (!Check(control != nullptr, name + " exists")) continue;
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&rect), 2);
    Check(rect.left == settings.left && rect.top == settings.top &&
              rect.right - rect.left == settings.width && rect.bottom - rect.top == settings.height,
          name + " has its place and size");
    Check(IsWindowVisible(control) && IsWindowEnabled(control), name + " is visible and enabled");
    const auto control_style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
    Check(((control_style & WS_TABSTOP) != 0) == settings.tab_stop,
          name + " tab stop as in the table");
    const ExpectedWindow expected = ExpectedFor(settings);
    wchar_t class_name[64]{};
    GetClassNameW(control, class_name, 64);
    Check(lstrcmpiW(class_name, expected.class_name) == 0,
          name + " is of class " + Narrow(expected.class_name) + " (got " + Narrow(class_name) +
              ")");
    Check(control_style == expected.style,
          name + " style " + Hex(expected.style) + " (got " + Hex(control_style) + ")");
    const auto control_ex_style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_EXSTYLE));
    Check(control_ex_style == expected.ex_style,
          name + " extended style " + Hex(expected.ex_style) + " (got " + Hex(control_ex_style) +
              ")");
    if (settings.kind == quvenda::ControlKind::Field) {
      // A limit of 0 asks for the largest a single-line edit allows.
      DWORD_PTR limit = 0;
      SendMessageTimeoutW(control, EM_GETLIMITTEXT, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &limit);
      Check(limit == 0x7FFFFFFEu, name + " has no text limit of its own (got " +
                                      std::to_string(limit) + ")");
    }
    if (settings.kind != quvenda::ControlKind::Field) {
      wchar_t text[64]{};
      SendMessageW(control, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
      CheckText(text, WideFromUtf8(settings.text), name + " caption");
    }
  }

  // The fields' text line: one line of the default font ("W" high), centred
  // in the space inside the sunken edge, the odd pixel below.
  const SIZE w_size = quvenda::win32::DefaultFontExtent(L"W", 1);
  const int edge = GetSystemMetrics(SM_CYEDGE);
  for (Control field : {Control::TopUp, Control::Bonus, Control::Rate, Control::Result}) {
    HWND hwnd = app.hwnd(field);
    RECT window_rect{}, client{};
    GetWindowRect(hwnd, &window_rect);
    GetClientRect(hwnd, &client);
    POINT top_left{0, 0};
    ClientToScreen(hwnd, &top_left);
    const int inner = (window_rect.bottom - window_rect.top) - 2 * edge;
    const int line_top = top_left.y - window_rect.top;
    const std::string name(SettingsOf(field).role);
    Check(client.bottom == w_size.cy && line_top == edge + (inner - w_size.cy) / 2,
          name + ": text line " + std::to_string(client.bottom) + " high at " +
              std::to_string(line_top) + " (font line " + std::to_string(w_size.cy) + ")");
  }
  Check(edge + (20 - 2 * edge - w_size.cy) / 2 > edge, "the fields have strips above the text line");

  // Fixed size: dragging the bottom-right corner changes nothing, and a
  // double-click on the title bar does not maximise.
  MoveCursor({outer.right - 2, outer.bottom - 2});
  INPUT drag[3]{};
  for (auto& input : drag) input.type = INPUT_MOUSE;
  drag[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  drag[1].mi.dwFlags = MOUSEEVENTF_MOVE;
  drag[1].mi.dx = 60;
  drag[1].mi.dy = 40;
  drag[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  Send(drag, 3);
  const POINT title{outer.left + 120, outer.top + GetSystemMetrics(SM_CYFRAME) +
                                          GetSystemMetrics(SM_CYCAPTION) / 2};
  ClickAt(title);
  ClickAt(title);
  // Everything above has been processed once a key typed afterwards shows.
  Type(L"7");
  Check(app.WaitText(Control::TopUp, L"7"), "typing goes into 编辑框1 without a click");
  RECT after{};
  GetWindowRect(main, &after);
  Check(EqualRect(&after, &outer) != 0 && !IsZoomed(main),
        "the window can be neither resized nor maximised");
  CloseWithEsc(app);
}
// Colours and alignment as the operator sees them, after a short result
// (100 ÷ ((100 + 100) ÷ 1) = 0.5) that shows whether it is centred.
void Paint() {
  if (g_exchange.empty()) return;
  Program app;
  Type(L"100");
  Tap(VK_RETURN);
  Type(L"100");
  Tap(VK_RETURN);
  Type(L"1");
  Tap(VK_RETURN);
  Tap(VK_RETURN);
  if (!Check(app.WaitText(Control::Result, L"0.5"), "0.5 is shown")) return;
  // Let the last paint reach the screen.
  Sleep(300);
  const Capture shot = CaptureWindow(app.main());
  if (!Check(shot.width == 380 && shot.height == 250, "a screenshot of the window")) return;
  POINT origin{0, 0};
  ClientToScreen(app.main(), &origin);
  RECT outer{};
  GetWindowRect(app.main(), &outer);
  const int dx = origin.x - outer.left;
  const int dy = origin.y - outer.top;
  auto count_in = [&](const quvenda::ControlSettings& settings, std::uint32_t colour,
                      long* sum_x) {
    int count = 0;
    for (int y = settings.top; y < settings.top + settings.height; ++y) {
      for (int x = settings.left; x < settings.left + settings.width; ++x) {
        if (IsInk(shot.At(x + dx, y + dy), colour, Pixel(settings.background))) {
          ++count;
          if (sum_x != nullptr) *sum_x += x;
        }
      }
    }
    return count;
  };
  const std::uint32_t cyan = Pixel(quvenda::kDarkCyan);
  Check(shot.At(dx + 5, dy + 5) == cyan && shot.At(dx + 350, dy + 70) == cyan &&
            shot.At(dx + 170, dy + 140) == cyan,
        "the client area is R 0, G 128, B 128 (got " + Hex(shot.At(dx + 5, dy + 5)) + ")");
  for (Control label : {Control::TopUpCaption, Control::BonusCaption, Control::RateCaption, Control::ResultCaption}) {
    const auto& settings = SettingsOf(label);
    Check(count_in(settings, Pixel(quvenda::kYellow), nullptr) > 10,
          std::string(settings.role) + " is drawn in yellow");
    Check(shot.At(dx + settings.left, dy + settings.top) == cyan,
          std::string(settings.role) + " has the dark cyan ground");
  }
  Check(count_in(SettingsOf(Control::CreditLine), Pixel(quvenda::kGreen), nullptr) > 10,
        "the credit line is drawn in green");
  const auto& result = SettingsOf(Control::Result);
  long sum_x = 0;
  const int red = count_in(result, Pixel(quvenda::kRed), &sum_x);
  if (Check(red > 10, "the result is drawn in red")) {
    const double centre = static_cast<double>(sum_x) / red;
    const double middle = result.left + result.width / 2.0;
    Check(centre > middle - 4 && centre < middle + 4,
          "the result is centred (ink centre " + std::to_string(centre) + ", box centre " +
              std::to_string(middle) + ")");
  }
  int white = 0;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) white += shot.At(dx + 96 + x, dy + 30 + y) == 0xFFFFFFu;
  }
  Check(white > 300, "the fields are white");
  Check(count_in(SettingsOf(Control::TopUp), Pixel(quvenda::kBlack), nullptr) > 5,
        "编辑框1 shows its text in black");
  // The title bar shows the small icon: the only pure yellow and red up there.
  int icon_yellow = 0, icon_red = 0;
  for (int y = 0; y < dy; ++y) {
    for (int x = 0; x < 40; ++x) {
      icon_yellow += shot.At(x, y) == 0xFFFF00u;
      icon_red += shot.At(x, y) == 0xFF0000u;
    }
  }
  Check(icon_yellow > 3 && icon_red > 0, "the title bar shows the program's icon");
  // 费率 is right-aligned: its ink ends near the right edge of its box.
  const auto& rate_caption = SettingsOf(Control::RateCaption);
  int rightmost = -1;
  for (int y = rate_caption.top; y < rate_caption.top + rate_caption.height; ++y) {
    for (int x = rate_caption.left; x < rate_caption.left + rate_caption.width; ++x) {
      if (IsInk(shot.At(x + dx, y + dy), Pixel(quvenda::kYellow), cyan)) {
        rightmost = std::max(rightmost, x);
      }
    }
  }
  Check(rightmost >= rate_caption.left + rate_caption.width - 4, "费率 is right-aligned");
  CloseWithEsc(app);
}

// The strips above and below a field's text line are its border: a press
// there is no press on the field (the scenarios show what that does).
void StripsAreBorder() {
  Program app;
  HWND field = app.hwnd(Control::TopUp);
  RECT client{}, outer{};
  GetClientRect(field, &client);
  GetWindowRect(field, &outer);
  for (LONG y : {client.top - 1, client.bottom}) {
    POINT strip{(client.left + client.right) / 2, y};
    ClientToScreen(field, &strip);
    Check(strip.y > outer.top && strip.y < outer.bottom - 1, "编辑框1 has a strip at " + std::to_string(y));
    DWORD_PTR hit = 0;
    SendMessageTimeoutW(field, WM_NCHITTEST, 0, MAKELPARAM(strip.x, strip.y), SMTO_ABORTIFHUNG,
                        kTimeoutMs, &hit);
    Check(hit == HTBORDER, "the strip answers HTBORDER (got " + std::to_string(hit) + ")");
  }
  CloseWithEsc(app);
}

LRESULT CALLBACK OtherWindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}


std::wstring g_refusing;

// A build whose creation of 清除按钮 fails: an error box with no owner, no
// window of the program left, exit code -1 once the box is dismissed.
void StartFailure() {
  Process process(g_refusing);
  if (!Check(process.started(), "the failing build starts")) return;
  // Any window of the process, shown or not, owned or not: the checks say
  // which it is.
  const auto any_of_class = [&](const wchar_t* window_class) {
    return FindProcessWindow(process.id(), nullptr, window_class, WindowFilter::kAny);
  };
  HWND box = nullptr;
  const bool shown = WaitFor([&] {
    box = any_of_class(L"#32770");
    return box != nullptr && IsWindowVisible(box);
  }, 10000);
  if (Check(shown, "an error box appears")) {
    Check(GetWindow(box, GW_OWNER) == nullptr, "the error box has no owner");
    Check(any_of_class(L"QuvendaMainWindow") == nullptr,
          "no window of the program is left");
    HWND text = GetDlgItem(box, 0xFFFF);
    wchar_t message[256]{};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(text, WM_GETTEXT, std::size(message), reinterpret_cast<LPARAM>(message),
                        SMTO_ABORTIFHUNG, kTimeoutMs, &copied);
    Check(copied > 0, "the box says what failed: " + Narrow(message));
    // An error box shows its icon in a static picture control; a plain
    // MB_OK box has none.
    bool has_icon = false;
    for (HWND child = GetWindow(box, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      wchar_t child_class[32]{};
      GetClassNameW(child, child_class, 32);
      const auto style = static_cast<DWORD>(GetWindowLongPtrW(child, GWL_STYLE));
      if (lstrcmpiW(child_class, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON &&
          IsWindowVisible(child)) {
        has_icon = true;
      }
    }
    Check(has_icon, "the box shows an icon");
    SetForegroundWindow(box);
    WaitFor([&] { return GetForegroundWindow() == box; }, 2000);
    Tap(VK_RETURN);
  }
  if (Check(process.Ended(kTimeoutMs), "the process ends once the box is dismissed")) {
    Check(process.ExitCode() == 0xFFFFFFFFu,
          "exit code -1 (got " + std::to_string(process.ExitCode()) + ")");
  }
}
// ---------------------------------------------------------------- scenario files

namespace sc = quvenda::scenario;


std::wstring Wide(const std::u32string& text) {
  std::wstring out;
  for (char32_t c : text) {
    if (c >= 0x10000) {
      out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<wchar_t>(c);
    }
  }
  return out;
}

std::u32string FromWide(const std::wstring& wide) { return sc::FromUtf8(Narrow(wide)); }

struct KeyCode {
  WORD vk;
  bool extended;
};

// The virtual key a key sends. With NumLock off the keypad's digit keys send
// the navigation keys, from the keypad (not extended), as the keyboard does.
KeyCode KeyCodeOf(const sc::Stroke& stroke) {
  using K = sc::Key;
  const K key = stroke.key;
  if (key >= K::A && key <= K::Z) return {static_cast<WORD>('A' + (static_cast<int>(key) - static_cast<int>(K::A))), false};
  if (key >= K::D0 && key <= K::D9) return {static_cast<WORD>('0' + (static_cast<int>(key) - static_cast<int>(K::D0))), false};
  if (key >= K::Kp0 && key <= K::Kp9) {
    const int digit = static_cast<int>(key) - static_cast<int>(K::Kp0);
    if (stroke.numlock) return {static_cast<WORD>(VK_NUMPAD0 + digit), false};
    constexpr WORD kNavigation[] = {VK_INSERT, VK_END, VK_DOWN, VK_NEXT, VK_LEFT,
                                    VK_CLEAR,  VK_RIGHT, VK_HOME, VK_UP, VK_PRIOR};
    return {kNavigation[digit], false};
  }
  switch (key) {
    case K::Enter: return {VK_RETURN, false};
    case K::KpEnter: return {VK_RETURN, true};
    case K::Down: return {VK_DOWN, true};
    case K::Up: return {VK_UP, true};
    case K::Left: return {VK_LEFT, true};
    case K::Right: return {VK_RIGHT, true};
    case K::Home: return {VK_HOME, true};
    case K::End: return {VK_END, true};
    case K::Delete: return {VK_DELETE, true};
    case K::Insert: return {VK_INSERT, true};
    case K::Backspace: return {VK_BACK, false};
    case K::Tab: return {VK_TAB, false};
    case K::Esc: return {VK_ESCAPE, false};
    case K::Space: return {VK_SPACE, false};
    case K::F4: return {VK_F4, false};
    case K::Minus: return {VK_OEM_MINUS, false};
    case K::Period: return {VK_OEM_PERIOD, false};
    case K::KpMinus: return {VK_SUBTRACT, false};
    case K::KpPoint: return {stroke.numlock ? static_cast<WORD>(VK_DECIMAL) : static_cast<WORD>(VK_DELETE), false};
    case K::KpSlash: return {VK_DIVIDE, true};
    case K::KpStar: return {VK_MULTIPLY, false};
    case K::KpPlus: return {VK_ADD, false};
    default: return {0, false};
  }
}

void SendCode(KeyCode code, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = code.vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(code.vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (code.extended ? KEYEVENTF_EXTENDEDKEY : 0);
  Send(&input, 1);
}

void Modifiers(int modifiers, bool down) {
  const std::pair<int, WORD> all[] = {{sc::kCtrl, VK_CONTROL}, {sc::kShift, VK_SHIFT}, {sc::kAlt, VK_MENU}};
  for (const auto& [bit, vk] : all) {
    if (modifiers & bit) Key(vk, down);
  }
}

DWORD g_app_thread = 0;

// Sets the NumLock state that the program's thread translates keys with
// (the keypad's digits type only when it is on). Pressing VK_NUMLOCK would
// toggle a state that wine takes back from X whenever the window is
// activated again, and that the driver's own background thread reads stale;
// the shared key state of the attached threads says it directly.
void SetNumLock(bool on) {
  if (g_app_thread == 0) return;
  const DWORD me = GetCurrentThreadId();
  if (!AttachThreadInput(me, g_app_thread, TRUE)) return;
  BYTE state[256]{};
  if (GetKeyboardState(state)) {
    state[VK_NUMLOCK] = static_cast<BYTE>(on ? (state[VK_NUMLOCK] | 1) : (state[VK_NUMLOCK] & ~1));
    SetKeyboardState(state);
  }
  AttachThreadInput(me, g_app_thread, FALSE);
}

enum class Settled { kHandled, kExited, kStuck };

// Only reached when something is broken: a long paste, handled on a
// loaded machine, takes seconds.
constexpr DWORD kSettleMs = 60000;

const Program* g_app = nullptr;
Settled Settle(const Program& app, std::uint32_t serial);

// SetNumLock, made sure of: the program's thread has taken every message
// before it, and its own key state says so (reported at the probe).
void NumLockFor(bool on) {
  SetNumLock(on);
  if (g_app == nullptr) return;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (Settle(*g_app, 0) != Settled::kHandled) return;
    if (g_app->watch().numlock() == on) return;
    SetNumLock(on);
  }
  Check(false, std::string("the program's key state takes NumLock ") + (on ? "on" : "off"));
}

// A held key repeats as the keyboard repeats it: further key downs without
// a key up.
void HoldDown(const sc::Stroke& stroke, int repeats) {
  if (sc::IsKeypad(stroke.key)) NumLockFor(stroke.numlock);
  Modifiers(stroke.modifiers, true);
  const KeyCode code = KeyCodeOf(stroke);
  SendCode(code, true);
  for (int i = 0; i < repeats; ++i) {
    Sleep(i == 0 ? 500 : 33);
    SendCode(code, true);
  }
}

void Release(const sc::Stroke& stroke) {
  SendCode(KeyCodeOf(stroke), false);
  Modifiers(stroke.modifiers, false);
  if (sc::IsKeypad(stroke.key)) {
    // Only once the program has handled the key: set while it still did,
    // the state did not last under wine, and the next keypad digit was
    // taken with NumLock off now and then.
    if (g_app != nullptr) Settle(*g_app, g_serial);
    SetNumLock(true);
  }
}

void TypeChar(char32_t c) {
  if (c >= 0x20 && c < 0x7F) {
    const SHORT scan = VkKeyScanW(static_cast<wchar_t>(c));
    const auto vk = static_cast<WORD>(scan & 0xFF);
    if ((scan & 0x100) != 0) {
      PressWith(VK_SHIFT, vk);
    } else {
      Tap(vk);
    }
    return;
  }
  // Anything else as the character itself, as an input method delivers it.
  for (wchar_t unit : Wide(std::u32string(1, c))) {
    INPUT inputs[2]{};
    for (int i = 0; i < 2; ++i) {
      inputs[i].type = INPUT_KEYBOARD;
      inputs[i].ki.wScan = unit;
      inputs[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
    }
    Send(inputs, 2);
  }
}

// Where a mouse step lands, on the screen.
POINT Target(const Program& app, const sc::Step& step) {
  if (step.strip == sc::Strip::Neither) return app.ClientCentre(step.control);
  HWND field = app.hwnd(step.control);
  RECT client{};
  GetClientRect(field, &client);
  POINT point{(client.left + client.right) / 2,
              step.strip == sc::Strip::Upper ? client.top - 1 : client.bottom};
  ClientToScreen(field, &point);
  return point;
}

// Two clicks of two steps must not make a double-click, however fast the
// steps follow each other (or the programs of two scenarios): the next press
// goes out only once the double-click time since the last one has passed.
// It counts from when that press was sent, not from when its step began: the
// pointer's move before it can take a while on a loaded machine.
void WaitOutDoubleClick() {
  const auto wait = g_last_press + std::chrono::milliseconds(GetDoubleClickTime() + 50) -
                    std::chrono::steady_clock::now();
  if (wait.count() > 0) {
    Sleep(static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()) + 1);
  }
}

// A click of a step of its own: never the second click of a double-click.
void SingleClickAt(POINT screen) {
  g_last_click = screen;
  MoveCursor(screen);
  WaitOutDoubleClick();
  INPUT inputs[2] = {ButtonAt(screen, true), ButtonAt(screen, false)};
  Send(inputs, 2);
}

// The screen point of the title bar's close button, found by asking the
// window what each point of its title bar is.
std::optional<POINT> CloseButton(HWND window) {
  RECT outer{};
  GetWindowRect(window, &outer);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  for (LONG y = outer.top + 2; y < origin.y; y += 2) {
    for (LONG x = outer.right - 2; x > outer.right - 80; x -= 2) {
      DWORD_PTR hit = 0;
      SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_ABORTIFHUNG, kTimeoutMs, &hit);
      if (hit == HTCLOSE) return POINT{x - 3, y + 3};
    }
  }
  return std::nullopt;
}

struct State {
  std::u32string texts[4];
  std::optional<Control> focus;
  friend bool operator==(const State&, const State&) = default;
};

constexpr Control kFields[] = {Control::TopUp, Control::Bonus, Control::Rate, Control::Result};

State Read(const Program& app) {
  State state;
  for (int i = 0; i < 4; ++i) state.texts[i] = FromWide(app.Text(kFields[i]));
  const HWND focus = app.Focus();
  for (const auto& settings : kControls) {
    if (focus != nullptr && app.hwnd(settings.control) == focus) state.focus = settings.control;
  }
  return state;
}

std::string Describe(const State& state) {
  std::string out;
  for (int i = 0; i < 4; ++i) {
    out += std::string(sc::ControlName(kFields[i])) + " " + sc::Quote(state.texts[i]) + " ";
  }
  return out + "focus " + std::string(state.focus ? sc::ControlName(*state.focus) : "none");
}

// Waits until the program's thread has taken the input of a step and
// handled it, or the program has ended. `serial` is that of the step's
// last tagged event, 0 for a step that sent none (it then only waits for
// what the step made the program do).
//
// Input reaches the program's thread through the system's queues, late and
// at no time the driver could know; a marker posted after it would prove
// nothing, since a thread takes posted messages before input. So the hook
// DLL watches the thread from inside (settle_hook.h):
//
// 1. Taken: its WH_GETMESSAGE hook reports the tag of every key and mouse
//    message the thread takes. The events of a step are taken in the order
//    they were sent, so once the step's last tag is reported, all of its
//    input is off the queue; the message of the last one may still be being
//    handled.
// 2. Handled: the driver sends the thread a probe message and waits for the
//    answer. A thread receives a message sent from another thread only
//    inside a call that takes messages: back in its loop after the handling
//    of the last input returned (or in a modal loop that the handling
//    entered, a menu's or a button's, which is where the input left it).
//    The probe's hook reads in that thread which kinds of messages still
//    wait: handling a key posts its WM_CHAR, a WM_CLOSE may be posted, and
//    the thread takes sent messages (the probe) before those. While any
//    posted message or input waits, the driver probes again, each probe
//    being received only once the thread has come back for the next message;
//    when none waits, everything the step caused has been handled and what
//    the program shows is final. (Timers and painting change no field.)
//
// The input goes to the driver's own thread while one of the driver's
// windows is active; that thread is watched by the same hooks. A program
// that ends while this waits (a closing step) is settled too.
Settled Settle(const Program& app, std::uint32_t serial) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSettleMs);
  const auto left = [&] {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
    return static_cast<DWORD>(std::max<long long>(ms, 1));
  };
  const auto expired = [&] { return std::chrono::steady_clock::now() > deadline; };
  while (serial != 0 && !app.watch().Took(serial) && !g_own->Took(serial)) {
    if (app.Exited(0)) return Settled::kExited;
    if (expired()) return Settled::kStuck;
    PumpMessages();
    Sleep(1);
  }
  static const UINT probe = RegisterWindowMessageW(settle::kProbeMessage);
  static LONG probes = 0;
  constexpr DWORD kWaiting = QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_HOTKEY;
  for (;;) {
    const LONG sent = ++probes;
    DWORD_PTR ignored = 0;
    if (SendMessageTimeoutW(app.main(), probe, static_cast<WPARAM>(sent), 0, SMTO_NORMAL, left(),
                            &ignored) == 0) {
      // The window is gone (or the thread hangs): only an end settles it.
      return app.Exited(left()) ? Settled::kExited : Settled::kStuck;
    }
    if (app.watch().probe() == sent && (app.watch().queue() & kWaiting) == 0) break;
    if (expired()) return Settled::kStuck;
  }
  PumpMessages();
  return Settled::kHandled;
}

bool g_trace = false;
HWND g_other = nullptr;

void DestroyOther() {
  if (g_other != nullptr) {
    DestroyWindow(g_other);
    g_other = nullptr;
  }
}

void Deactivate() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &OtherWindowProcedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"QuvendaDriverOther";
    RegisterClassW(&window_class);
    registered = true;
  }
  if (g_other == nullptr) {
    g_other = CreateWindowExW(0, L"QuvendaDriverOther", L"another application",
                              WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  }
  SetForegroundWindow(g_other);
  Check(WaitFor([] { return GetForegroundWindow() == g_other; }), "another window is activated");
}

// Runs one step; false when the scenario cannot go on.
bool RunStep(Program& app, const sc::Step& step, bool& exited) {
  const std::string where = "line " + std::to_string(step.line) + ": " + sc::Format(step);
  const std::uint32_t serial_before = g_serial;
  switch (step.kind) {
    case sc::StepKind::Type:
    case sc::StepKind::Key:
    case sc::StepKind::Down:
    case sc::StepKind::Up:
    case sc::StepKind::Hold:
      sc::PlayKeyboardStep(step, TypeChar, HoldDown, Release);
      break;
    case sc::StepKind::Click:
      SingleClickAt(Target(app, step));
      break;
    case sc::StepKind::DoubleClick:
      SingleClickAt(Target(app, step));
      MouseButton(true);
      MouseButton(false);
      break;
    case sc::StepKind::Press:
      g_last_click = Target(app, step);
      MoveCursor(g_last_click);
      WaitOutDoubleClick();
      MouseButton(true);
      break;
    case sc::StepKind::Release:
      MouseButton(false);
      break;
    case sc::StepKind::Paste:
    case sc::StepKind::Clipboard: {
      if (!Check(SetClipboardText(Wide(step.text)), where + ": the clipboard takes the text")) return false;
      if (step.kind == sc::StepKind::Paste) PressWith(VK_CONTROL, 'V');
      break;
    }
    case sc::StepKind::Deactivate:
      Deactivate();
      break;
    case sc::StepKind::Activate:
      SetForegroundWindow(app.main());
      Check(WaitFor([&] { return GetForegroundWindow() == app.main(); }), where + ": the calculator is active again");
      DestroyOther();
      break;
    case sc::StepKind::Close:
      switch (step.route) {
        case sc::CloseRoute::Esc: Tap(VK_ESCAPE); break;
        case sc::CloseRoute::AltF4: PressWith(VK_MENU, VK_F4); break;
        case sc::CloseRoute::Button: {
          const auto button = CloseButton(app.main());
          if (!Check(button.has_value(), where + ": the title bar has a close button")) return false;
          SingleClickAt(*button);
          break;
        }
        case sc::CloseRoute::SystemMenu:
          // The menu is open once Alt+Space is handled: its loop has taken
          // the keys and received the probe.
          PressWith(VK_MENU, VK_SPACE);
          if (Settle(app, g_serial) == Settled::kHandled) Tap('C');
          break;
      }
      exited = true;
      break;
    case sc::StepKind::ExpectTexts: {
      const auto matches = [&] {
        for (const auto& [field, text] : step.texts) {
          if (FromWide(app.Text(field)) != text) return false;
        }
        return true;
      };
      if (!WaitFor(matches)) {
        Check(false, where + " (shows " + Describe(Read(app)) + ")");
      } else {
        Check(true, where);
      }
      break;
    }
    case sc::StepKind::ExpectFocus: {
      const bool ok = WaitFor([&] { return Read(app).focus == step.focus; });
      Check(ok, where + (ok ? "" : " (the focus is on " + app.FocusName() + ")"));
      break;
    }
    case sc::StepKind::ExpectCaret: {
      DWORD selection = 0;
      const bool ok = WaitFor([&] {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(app.hwnd(step.control), EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &answer);
        selection = static_cast<DWORD>(answer);
        return LOWORD(selection) == step.number && HIWORD(selection) == step.number;
      });
      Check(ok, where + (ok ? "" : " (selection " + std::to_string(LOWORD(selection)) + ".." +
                                      std::to_string(HIWORD(selection)) + ")"));
      break;
    }
    case sc::StepKind::ExpectExit: {
      if (Check(app.Exited(kTimeoutMs), where + ": the process ends")) {
        const DWORD code = app.ExitCode();
        Check(static_cast<int>(code) == step.number, where + " (got " + std::to_string(static_cast<int>(code)) + ")");
      }
      break;
    }
  }
  if (step.IsExpectation()) return true;
  const Settled settled = Settle(app, g_serial == serial_before ? 0 : g_serial);
  // What makes the state after the step no result of the step.
  std::string astray;
  if (settled == Settled::kStuck) {
    astray = "the program has not taken and handled the input after " +
             std::to_string(kSettleMs / 1000) + " s";
  }
  const bool mouse_step = step.kind == sc::StepKind::Click || step.kind == sc::StepKind::DoubleClick ||
                          step.kind == sc::StepKind::Press || step.kind == sc::StepKind::Release;
  if (mouse_step && settled == Settled::kHandled) {
    const POINT at = app.watch().point();
    if (at.x != g_last_click.x || at.y != g_last_click.y) {
      astray = std::string("the button went ") + (step.kind == sc::StepKind::Press ? "down" : "up") +
               " at " + std::to_string(at.x) + "," + std::to_string(at.y);
    }
  }
  // A keypad digit or point types only with NumLock on where the program
  // translates it; the driver set it, but wine can take it back from X.
  if (astray.empty() && settled == Settled::kHandled && step.kind == sc::StepKind::Key &&
      ((step.stroke.key >= sc::Key::Kp0 && step.stroke.key <= sc::Key::Kp9) || step.stroke.key == sc::Key::KpPoint) &&
      step.stroke.numlock && !app.watch().key_numlock()) {
    astray = "the program took the key with NumLock off";
  }
  if (!astray.empty()) Check(false, where + ": " + astray);
  if (g_trace) {
    Log("step " + std::to_string(step.line) + ": " + sc::Format(step));
    if (settled == Settled::kExited || app.Exited(exited ? kTimeoutMs : 0)) {
      Log("state exit " + std::to_string(static_cast<int>(app.ExitCode())));
      return false;
    }
    // A state read before the program is done would be a guess: none is
    // written, and the comparison counts the sequence as failed.
    Log(astray.empty() ? "state " + Describe(Read(app)) : "state unsettled: " + astray);
  }
  return true;
}

void RunScenario(const sc::Scenario& scenario) {
  g_scenario = scenario.file + ":" + std::to_string(scenario.line) + " " + scenario.title;
  if (g_trace) Log("scenario " + scenario.title);
  Program app;
  g_app_thread = app.thread();
  g_app = &app;
  SetNumLock(true);
  bool exited = false;
  for (const sc::Step& step : scenario.steps) {
    if (!RunStep(app, step, exited)) break;
  }
  DestroyOther();
  g_app_thread = 0;
  g_app = nullptr;
  // Let go of whatever a scenario left pressed.
  if (GetAsyncKeyState(VK_LBUTTON) < 0) MouseButton(false);
  for (int vk : {VK_SPACE, VK_RETURN, VK_CONTROL, VK_SHIFT, VK_MENU}) {
    if (GetAsyncKeyState(vk) < 0) Key(static_cast<WORD>(vk), false);
  }
}

std::string ReadFile(const std::wstring& path) {
  std::string text;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (file == nullptr) return text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

struct CodeCheck {
  const char* name;
  void (*run)();
};

}  // namespace

// driver.exe PROGRAM LOG EXCHANGE_FOLDER FAILING_PROGRAM [--trace] SCENARIO_FILE...
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const int argc = __argc;
  wchar_t** argv = __wargv;
  if (argc < 5) return 2;
  // The pointer goes where the program's controls are, in the screen's own
  // pixels, whatever the display scale.
  BecomeDpiAware();
  g_program = argv[1];
  if (!g_log.Open(argv[2])) return 2;
  g_exchange = argv[3];
  g_refusing = argv[4];
  int first_file = 5;
  if (argc > 5 && std::wstring(argv[5]) == L"--trace") {
    g_trace = true;
    first_file = 6;
  }
  g_own = std::make_unique<Watch>(GetCurrentThreadId());
  if (!g_own->ok()) {
    g_log.Check(false, "the driver sets its hooks on its own thread");
    return g_log.Finish();
  }

  const auto timed = [](const std::string& name, const std::function<void()>& run) {
    g_scenario = name;
    const auto start = std::chrono::steady_clock::now();
    try {
      run();
    } catch (const BrokenRun&) {
      Log("FAIL  " + g_scenario + ": could not go on");
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    if (!g_trace) Log("time  " + g_scenario + ": " + std::to_string(ms) + " ms");
  };

  // What cannot be said as data: styles, places, pixels, the failing build.
  if (!g_trace) {
    const CodeCheck checks[] = {
        {"window", WindowAndControls},
        {"paint", Paint},
        {"strips", StripsAreBorder},
        {"start-up failure", StartFailure},
    };
    for (const CodeCheck& check : checks) timed(check.name, check.run);
  }

  int scenarios = 0;
  for (int i = first_file; i < argc; ++i) {
    const std::string name = Narrow(argv[i]);
    const sc::Parsed parsed = sc::Parse(ReadFile(argv[i]), name);
    g_scenario = name;
    Check(!parsed.scenarios.empty(), "the file holds scenarios");
    for (const sc::ParseError& error : parsed.errors) Check(false, error.Describe());
    for (const sc::Scenario& scenario : parsed.scenarios) {
      ++scenarios;
      timed(name + ":" + std::to_string(scenario.line) + " " + scenario.title,
            [&] { RunScenario(scenario); });
    }
  }
  Log("SCENARIOS " + std::to_string(scenarios));
  return g_log.Finish();
}
