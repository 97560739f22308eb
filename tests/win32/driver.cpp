// Drives the real quvenda.exe the way an operator does, from a second process
// in the same (virtual) desktop: real keystrokes and clicks through SendInput,
// field texts read with WM_GETTEXT, the focus read with GetGUIThreadInfo, and
// the exit code checked. Each scenario starts a fresh program.
//
//   driver.exe PROGRAM LOG EXCHANGE_FOLDER FAILING_PROGRAM
//
// Writes one line per check to LOG and ends with "RESULT <passed> <failed>";
// exits with 0 only when every check passed.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/controls.h"
#include "shells/win32/control_id.h"
#include "shells/win32/text.h"
#include "shells/win32/win.h"
#include "tests/win32/default_font.h"

namespace {

using quvenda::Control;
using quvenda::kControlCount;
using quvenda::kControls;
using quvenda::SettingsOf;
using quvenda::win32::ControlId;
using quvenda::win32::WideFromUtf8;

constexpr DWORD kTimeoutMs = 5000;

FILE* g_log = nullptr;
int g_passed = 0;
int g_failed = 0;
std::string g_scenario;

std::string Narrow(const std::wstring& wide) {
  std::string out;
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  if (n > 0) {
    out.resize(static_cast<std::size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, nullptr);
  }
  return out;
}

void Log(const std::string& line) {
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

POINT g_last_click{-1, -1};

bool Check(bool ok, const std::string& what) {
  if (ok) {
    ++g_passed;
    Log("ok    " + g_scenario + ": " + what);
  } else {
    ++g_failed;
    POINT cursor{};
    GetCursorPos(&cursor);
    char where[160];
    std::snprintf(where, sizeof where, " [cursor %ld,%ld; last click %ld,%ld; foreground %p]",
                  cursor.x, cursor.y, g_last_click.x, g_last_click.y,
                  static_cast<void*>(GetForegroundWindow()));
    Log("FAIL  " + g_scenario + ": " + what + where);
  }
  return ok;
}

bool CheckText(const std::wstring& actual, const std::wstring& expected, const std::string& what) {
  return Check(actual == expected, what + " (expected \"" + Narrow(expected) + "\", got \"" +
                                       Narrow(actual) + "\")");
}

// Keeps the driver's own windows alive while it waits.
void Pump() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool WaitFor(const std::function<bool()>& condition, DWORD timeout_ms = kTimeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    Pump();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    Sleep(5);
  }
}

// ---------------------------------------------------------------- input

void SendKey(WORD vk, bool down) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  switch (vk) {
    case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_HOME: case VK_END: case VK_INSERT: case VK_DELETE:
      input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
      break;
    default:
      break;
  }
  SendInput(1, &input, sizeof input);
}

void Press(WORD vk) {
  SendKey(vk, true);
  SendKey(vk, false);
}

void PressWith(WORD modifier, WORD vk) {
  SendKey(modifier, true);
  Press(vk);
  SendKey(modifier, false);
}

void Type(const std::wstring& text) {
  for (wchar_t c : text) {
    const SHORT scan = VkKeyScanW(c);
    const auto vk = static_cast<WORD>(scan & 0xFF);
    if ((scan & 0x100) != 0) {
      PressWith(VK_SHIFT, vk);
    } else {
      Press(vk);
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
    SendInput(1, &move, sizeof move);
    if (WaitFor([&] { return CursorAt(screen); }, 500)) {
      Sleep(40);
      Pump();
      if (CursorAt(screen)) return;
    }
  }
}

void ClickAt(POINT screen) {
  g_last_click = screen;
  MoveCursor(screen);
  INPUT inputs[2]{};
  inputs[0].type = INPUT_MOUSE;
  inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  inputs[1].type = INPUT_MOUSE;
  inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, inputs, sizeof inputs[0]);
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

// ---------------------------------------------------------------- the program

std::wstring g_program;
const std::wstring kTitle = L"Quvenda1.01";

struct BrokenRun {};  // thrown when the program cannot be driven any further

class Program {
 public:
  Program() {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring command = L"\"" + g_program + L"\"";
    if (!CreateProcessW(g_program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process_)) {
      Check(false, "the program starts");
      throw BrokenRun{};
    }
    const bool found = WaitFor([this] {
      HWND window = nullptr;
      while ((window = FindWindowExW(nullptr, window, nullptr, kTitle.c_str())) != nullptr) {
        DWORD pid = 0;
        thread_ = GetWindowThreadProcessId(window, &pid);
        if (pid == process_.dwProcessId && IsWindowVisible(window)) {
          main_ = window;
          return true;
        }
      }
      return false;
    }, 10000);
    if (!Check(found, "a window titled Quvenda1.01 appears")) throw BrokenRun{};
    for (const auto& settings : kControls) {
      controls_[static_cast<std::size_t>(settings.control)] =
          GetDlgItem(main_, ControlId(settings.control));
    }
    if (!Check(WaitFor([this] { return Focus() == hwnd(Control::编辑框1); }),
               "the focus is in 编辑框1 after start-up")) {
      throw BrokenRun{};
    }
  }

  ~Program() {
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      PostMessageW(main_, WM_CLOSE, 0, 0);
      if (WaitForSingleObject(process_.hProcess, kTimeoutMs) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, kTimeoutMs);
      }
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }

  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  HWND main() const { return main_; }
  HWND hwnd(Control control) const { return controls_[static_cast<std::size_t>(control)]; }

  HWND Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(thread_, &info)) return nullptr;
    return info.hwndFocus;
  }

  std::wstring Text(Control control) const {
    wchar_t buffer[512]{};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(hwnd(control), WM_GETTEXT, std::size(buffer),
                        reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, kTimeoutMs, &copied);
    return std::wstring(buffer, std::min<std::size_t>(copied, std::size(buffer)));
  }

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

  bool Exited(DWORD timeout_ms) const {
    return WaitForSingleObject(process_.hProcess, timeout_ms) == WAIT_OBJECT_0;
  }
  DWORD ExitCode() const {
    DWORD code = 12345;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION process_{};
  HWND main_ = nullptr;
  DWORD thread_ = 0;
  HWND controls_[kControlCount]{};
};

void CheckFocus(const Program& app, Control control, const std::string& what) {
  const bool arrived = app.WaitFocus(control);
  Check(arrived, arrived ? what : what + " (the focus is on " + app.FocusName() + ")");
}

void ExpectTexts(const Program& app, const std::wstring& t1, const std::wstring& t2,
                 const std::wstring& t3, const std::wstring& t4, const std::string& when) {
  CheckText(app.Text(Control::编辑框1), t1, "编辑框1 " + when);
  CheckText(app.Text(Control::编辑框2), t2, "编辑框2 " + when);
  CheckText(app.Text(Control::编辑框3), t3, "编辑框3 " + when);
  CheckText(app.Text(Control::编辑框4), t4, "编辑框4 " + when);
}

// Esc closes the window; the process ends with code 0.
void CloseWithEsc(Program& app) {
  Press(VK_ESCAPE);
  if (Check(app.Exited(kTimeoutMs), "Esc ends the process")) {
    Check(app.ExitCode() == 0, "exit code 0 after Esc (got " + std::to_string(app.ExitCode()) + ")");
  }
}

// ---------------------------------------------------------------- screenshot

struct Capture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top-down
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Screenshots are taken outside wine, from the X server, where the window is
// exactly as the operator sees it: the driver asks for one by writing the
// rectangle to shot.request in the exchange folder and reads shot.bmp back
// (24-bit) once shot.done appears.
std::wstring g_exchange;

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

Capture CaptureWindow(HWND window) {
  Capture capture;
  RECT outer{};
  GetWindowRect(window, &outer);
  const std::wstring request = g_exchange + L"\\shot.request";
  const std::wstring done = g_exchange + L"\\shot.done";
  const std::wstring bmp = g_exchange + L"\\shot.bmp";
  DeleteFileW(done.c_str());
  FILE* file = _wfopen((request + L".tmp").c_str(), L"wb");
  if (file == nullptr) return capture;
  std::fprintf(file, "%ld %ld %ld %ld\n", outer.right - outer.left, outer.bottom - outer.top,
               outer.left, outer.top);
  std::fclose(file);
  MoveFileW((request + L".tmp").c_str(), request.c_str());
  if (!WaitFor([&] { return FileExists(done); }, 15000)) return capture;
  auto* bitmap = static_cast<HBITMAP>(
      LoadImageW(nullptr, bmp.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
  if (bitmap == nullptr) return capture;
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = info.bmWidth;
  format.bmiHeader.biHeight = -info.bmHeight;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  capture.width = info.bmWidth;
  capture.height = info.bmHeight;
  capture.pixels.resize(static_cast<std::size_t>(info.bmWidth) *
                        static_cast<std::size_t>(info.bmHeight));
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, static_cast<UINT>(info.bmHeight), capture.pixels.data(), &format,
            DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(bitmap);
  for (auto& pixel : capture.pixels) pixel &= 0xFFFFFFu;
  return capture;
}

constexpr std::uint32_t Pixel(quvenda::Rgb rgb) {
  return (static_cast<std::uint32_t>(rgb.r) << 16) | (static_cast<std::uint32_t>(rgb.g) << 8) |
         rgb.b;
}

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
    case quvenda::ControlKind::编辑框:
      // Single line, scrolling sideways, selection hidden without the focus
      // (no ES_NOHIDESEL), sunken edge and no plain border.
      style |= ES_AUTOHSCROLL;
      if (settings.align == quvenda::Align::Right) style |= ES_RIGHT;
      if (settings.align == quvenda::Align::Centre) style |= ES_CENTER;
      return {L"Edit", style, WS_EX_CLIENTEDGE};
    case quvenda::ControlKind::按钮:
      // An ordinary push button, never the default one.
      return {L"Button", style | BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE, 0};
    case quvenda::ControlKind::标签:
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
  Check(GetClassLongPtrW(app.hwnd(Control::标签2), GCL_STYLE) == kClassStyle,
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
    if (settings.kind == quvenda::ControlKind::编辑框) {
      // A limit of 0 asks for the largest a single-line edit allows.
      DWORD_PTR limit = 0;
      SendMessageTimeoutW(control, EM_GETLIMITTEXT, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, &limit);
      Check(limit == 0x7FFFFFFEu, name + " has no text limit of its own (got " +
                                      std::to_string(limit) + ")");
    }
    if (settings.kind != quvenda::ControlKind::编辑框) {
      wchar_t text[64]{};
      SendMessageW(control, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
      CheckText(text, WideFromUtf8(settings.text), name + " caption");
    }
  }

  // The fields' text line: one line of the default font ("W" high), centred
  // in the space inside the sunken edge, the odd pixel below.
  const SIZE w_size = quvenda::win32::DefaultFontExtent(L"W", 1);
  const int edge = GetSystemMetrics(SM_CYEDGE);
  for (Control field : {Control::编辑框1, Control::编辑框2, Control::编辑框3, Control::编辑框4}) {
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
  SendInput(3, drag, sizeof drag[0]);
  const POINT title{outer.left + 120, outer.top + GetSystemMetrics(SM_CYFRAME) +
                                          GetSystemMetrics(SM_CYCAPTION) / 2};
  ClickAt(title);
  ClickAt(title);
  // Everything above has been processed once a key typed afterwards shows.
  Type(L"7");
  Check(app.WaitText(Control::编辑框1, L"7"), "typing goes into 编辑框1 without a click");
  RECT after{};
  GetWindowRect(main, &after);
  Check(EqualRect(&after, &outer) != 0 && !IsZoomed(main),
        "the window can be neither resized nor maximised");
  CloseWithEsc(app);
}

void FullPass(WORD next_key, const std::string& key_name) {
  Program app;
  Type(L"100");
  Press(next_key);
  CheckFocus(app, Control::编辑框2, key_name + " in 编辑框1 moves to 编辑框2");
  Type(L"20");
  Press(next_key);
  CheckFocus(app, Control::编辑框3, key_name + " in 编辑框2 moves to 编辑框3");
  Type(L"1");
  Press(next_key);
  CheckFocus(app, Control::计算按钮, key_name + " in 编辑框3 moves to 计算按钮");
  if (next_key == VK_DOWN) {
    // Down on the button does not calculate; Tab shows that it was handled.
    Press(VK_DOWN);
    Press(VK_TAB);
    CheckFocus(app, Control::编辑框4, "Tab from 计算按钮 goes to 编辑框4");
    CheckText(app.Text(Control::编辑框4), L"", "Down on 计算按钮 does not calculate");
    PressWith(VK_SHIFT, VK_TAB);
    CheckFocus(app, Control::计算按钮, "Shift+Tab goes back to 计算按钮");
  }
  Press(VK_RETURN);
  Check(app.WaitText(Control::编辑框4, L"0.8333333333333"), "Enter on 计算按钮 calculates");
  ExpectTexts(app, L"100", L"20", L"1", L"0.8333333333333", "after the full pass");
  CheckFocus(app, Control::计算按钮, "the focus stays on 计算按钮");

  if (!g_exchange.empty() && next_key == VK_RETURN) {
    // A short result, to see it centred: 100 ÷ ((100 + 100) ÷ 1).
    ClickAt(app.ClientCentre(Control::编辑框2));
    Check(app.WaitText(Control::编辑框2, L""), "a click empties 编辑框2");
    Type(L"100");
    Check(app.WaitText(Control::编辑框2, L"100"), "100 typed into 编辑框2");
    ClickAt(app.ClientCentre(Control::计算按钮));
    Check(app.WaitText(Control::编辑框4, L"0.5"), "a click on 计算按钮 calculates 0.5");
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
    for (Control label : {Control::标签2, Control::标签3, Control::标签4, Control::标签5}) {
      const auto& settings = SettingsOf(label);
      Check(count_in(settings, Pixel(quvenda::kYellow), nullptr) > 10,
            std::string(settings.role) + " is drawn in yellow");
      Check(shot.At(dx + settings.left, dy + settings.top) == cyan,
            std::string(settings.role) + " has the dark cyan ground");
    }
    Check(count_in(SettingsOf(Control::标签1), Pixel(quvenda::kGreen), nullptr) > 10,
          "the credit line is drawn in green");
    const auto& result = SettingsOf(Control::编辑框4);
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
    Check(count_in(SettingsOf(Control::编辑框1), Pixel(quvenda::kBlack), nullptr) > 5,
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
    const auto& rate_caption = SettingsOf(Control::标签4);
    int rightmost = -1;
    for (int y = rate_caption.top; y < rate_caption.top + rate_caption.height; ++y) {
      for (int x = rate_caption.left; x < rate_caption.left + rate_caption.width; ++x) {
        if (IsInk(shot.At(x + dx, y + dy), Pixel(quvenda::kYellow), cyan)) {
          rightmost = std::max(rightmost, x);
        }
      }
    }
    Check(rightmost >= rate_caption.left + rate_caption.width - 4, "费率 is right-aligned");
  }
  CloseWithEsc(app);
}

void RateRewrite() {
  {
    Program app;
    Type(L"100");
    Press(VK_RETURN);
    Type(L"20");
    Press(VK_RETURN);
    Type(L"0.50");
    Check(app.WaitText(Control::编辑框3, L"0.50"), "编辑框3 takes the decimal point");
    Press(VK_RETURN);
    CheckFocus(app, Control::计算按钮, "Enter in 编辑框3 moves to 计算按钮");
    CheckText(app.Text(Control::编辑框3), L"0.5", "0.50 is rewritten on Enter");
    // The caret was at the end of 0.50 (4): clamped to the end of 0.5.
    const auto selection = static_cast<DWORD>(
        SendMessageW(app.hwnd(Control::编辑框3), EM_GETSEL, 0, 0));
    Check(selection == MAKELONG(3, 3), "the caret is at the end of the rewritten text (" +
                                           std::to_string(LOWORD(selection)) + ", " +
                                           std::to_string(HIWORD(selection)) + ")");
    Press(VK_RETURN);
    Check(app.WaitText(Control::编辑框4, L"0.4166666666667"), "the rewritten rate is used");
    Check(SendMessageW(app.hwnd(Control::编辑框4), EM_GETSEL, 0, 0) == 0,
          "after a write the caret is at 0 with nothing selected");
    CloseWithEsc(app);
  }
  {
    Program app;
    Type(L"100");
    Press(VK_RETURN);
    Type(L"20");
    Press(VK_RETURN);
    Type(L"0.50");
    Check(app.WaitText(Control::编辑框3, L"0.50"), "0.50 typed into 编辑框3");
    ClickAt(app.ClientCentre(Control::计算按钮));
    Check(app.WaitText(Control::编辑框4, L"0.4166666666667"), "a click on 计算按钮 calculates");
    CheckText(app.Text(Control::编辑框3), L"0.5", "0.50 is rewritten before the click calculates");
    CheckFocus(app, Control::计算按钮, "the click gave 计算按钮 the focus");
    CloseWithEsc(app);
  }
}

void Filter() {
  Program app;
  Type(L"1a +.B-2");
  const bool filtered = app.WaitText(Control::编辑框1, L"1-2");
  Check(filtered, "编辑框1 drops letters, blank, plus and point (shows \"" +
                      Narrow(app.Text(Control::编辑框1)) + "\")");
  Press(VK_RETURN);
  Type(L"-5-");
  Check(app.WaitText(Control::编辑框2, L"-5-"), "编辑框2 takes minus, 5, minus");
  Press(VK_RETURN);
  CheckText(app.Text(Control::编辑框2), L"-5-", "编辑框2 is not rewritten when left");
  Type(L"x1.5e");
  Check(app.WaitText(Control::编辑框3, L"1.5"), "编辑框3 takes the point, drops letters");
  Press(VK_TAB);
  Press(VK_TAB);
  CheckFocus(app, Control::编辑框4, "Tab, Tab reaches 编辑框4");
  Type(L"ab+");
  Check(app.WaitText(Control::编辑框4, L"ab+"), "编辑框4 takes anything");
  CloseWithEsc(app);
}

void Paste() {
  Program app;
  if (!Check(SetClipboardText(L"100abc"), "the clipboard holds 100abc")) return;
  PressWith(VK_CONTROL, 'V');
  Check(app.WaitText(Control::编辑框1, L"100abc"), "Ctrl+V puts letters into 编辑框1");
  Press(VK_RETURN);
  Type(L"20");
  Press(VK_RETURN);
  Type(L"1");
  Press(VK_RETURN);
  Press(VK_RETURN);
  Check(app.WaitText(Control::编辑框4, L"0.8333333333333"),
        "the pasted text is read as it stands (its leading number)");
  CheckText(app.Text(Control::编辑框1), L"100abc", "编辑框1 still shows the pasted text");
  CloseWithEsc(app);
}

// Longer than the 32,767 characters an edit control takes by default, so the
// fields' own limit of 0 must be in force; the rewrite and the calculation
// read such texts whole. (Wine's edit control is slow with long lines, which
// keeps the length modest.)
void LongPaste() {
  constexpr std::size_t kLength = 40000;
  Program app;
  const auto length_of = [&](Control field) {
    DWORD_PTR length = 0;
    SendMessageTimeoutW(app.hwnd(field), WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs,
                        &length);
    return static_cast<std::size_t>(length);
  };
  // Pastes `start` padded to kLength with `fill` into the focused field.
  const auto paste_whole = [&](Control field, const wchar_t* start, wchar_t fill,
                               const std::string& clipboard_check) {
    std::wstring text = start;
    text.resize(kLength, fill);
    if (!Check(SetClipboardText(text), clipboard_check)) return false;
    PressWith(VK_CONTROL, 'V');
    const bool whole = WaitFor([&] { return length_of(field) == kLength; }, 30000);
    Check(whole, std::string(SettingsOf(field).role) + " takes all " + std::to_string(kLength) +
                     " characters (has " + std::to_string(length_of(field)) + ")");
    return true;
  };
  if (!paste_whole(Control::编辑框1, L"100", L'x', "the clipboard holds 100 and letters")) return;
  Press(VK_RETURN);
  Type(L"20");
  Press(VK_RETURN);
  CheckFocus(app, Control::编辑框3, "on to 编辑框3");
  if (!paste_whole(Control::编辑框3, L"0.5", L'0', "the clipboard holds 0.5 and zeros")) return;
  Press(VK_RETURN);
  CheckFocus(app, Control::计算按钮, "Enter in 编辑框3 moves to 计算按钮");
  Check(app.WaitText(Control::编辑框3, L"0.5"), "the long rate is rewritten to 0.5");
  const auto selection =
      static_cast<DWORD>(SendMessageW(app.hwnd(Control::编辑框3), EM_GETSEL, 0, 0));
  Check(selection == MAKELONG(3, 3), "the caret is clamped to the end of 0.5");
  Press(VK_RETURN);
  const bool calculated = app.WaitText(Control::编辑框4, L"0.4166666666667");
  Check(calculated,
        "the calculation reads the long texts (" + Narrow(app.Text(Control::编辑框4)) + ")");
  Check(length_of(Control::编辑框1) == kLength, "编辑框1 keeps its long text");
  CloseWithEsc(app);
}

void ClicksIntoFields() {
  Program app;
  Type(L"100");
  Press(VK_RETURN);
  Type(L"20");
  Check(app.WaitText(Control::编辑框2, L"20"), "20 typed into 编辑框2");
  ClickAt(app.ClientCentre(Control::编辑框1));
  CheckFocus(app, Control::编辑框1, "a click into 编辑框1 focuses it");
  Check(app.WaitText(Control::编辑框1, L""), "a click into 编辑框1 empties it");
  CheckText(app.Text(Control::编辑框2), L"20", "编辑框2 keeps its text");
  Type(L"5");
  Press(VK_RETURN);
  Type(L"7");
  Check(app.WaitText(Control::编辑框2, L"7"), "Enter moved on and emptied 编辑框2");

  // The strip above 编辑框1's text line counts as its border.
  RECT client{};
  GetClientRect(app.hwnd(Control::编辑框1), &client);
  POINT strip{(client.left + client.right) / 2, client.top - 1};
  ClientToScreen(app.hwnd(Control::编辑框1), &strip);
  RECT outer{};
  GetWindowRect(app.hwnd(Control::编辑框1), &outer);
  Check(strip.y > outer.top, "编辑框1 has a strip above its text line");
  DWORD_PTR hit = 0;
  SendMessageTimeoutW(app.hwnd(Control::编辑框1), WM_NCHITTEST, 0, MAKELPARAM(strip.x, strip.y),
                      SMTO_ABORTIFHUNG, kTimeoutMs, &hit);
  Check(hit == HTBORDER, "the strip answers HTBORDER (got " + std::to_string(hit) + ")");
  ClickAt(strip);
  Type(L"8");
  Check(app.WaitText(Control::编辑框2, L"78"), "after a press on the strip 编辑框2 keeps the focus");
  CheckText(app.Text(Control::编辑框1), L"5", "a press on the strip does not empty 编辑框1");

  // A label takes no focus, even when clicked.
  ClickAt(app.ClientCentre(Control::标签3));
  Type(L"9");
  Check(app.WaitText(Control::编辑框2, L"789"), "a click on a label leaves the focus alone");
  CloseWithEsc(app);
}

void TabCycle() {
  Program app;
  Type(L"1");
  Press(VK_RETURN);
  Type(L"2");
  Press(VK_RETURN);
  Type(L"3");
  Check(app.WaitText(Control::编辑框3, L"3"), "three values typed");
  const Control forward[] = {Control::计算按钮, Control::编辑框4, Control::清除按钮,
                             Control::编辑框1, Control::编辑框2, Control::编辑框3};
  for (Control next : forward) {
    Press(VK_TAB);
    CheckFocus(app, next, "Tab moves to " + std::string(SettingsOf(next).role));
  }
  const Control backward[] = {Control::编辑框2, Control::编辑框1, Control::清除按钮,
                              Control::编辑框4, Control::计算按钮, Control::编辑框3};
  for (Control next : backward) {
    PressWith(VK_SHIFT, VK_TAB);
    CheckFocus(app, next, "Shift+Tab moves to " + std::string(SettingsOf(next).role));
  }
  ExpectTexts(app, L"1", L"2", L"3", L"", "after a round of Tab and Shift+Tab");
  // Ctrl+Tab is no window-wide key.
  PressWith(VK_CONTROL, VK_TAB);
  Type(L"4");
  Check(app.WaitText(Control::编辑框3, L"34"), "Ctrl+Tab leaves the focus in 编辑框3");
  CloseWithEsc(app);
}

void Buttons() {
  {
    Program app;
    Type(L"100");
    Press(VK_RETURN);
    Type(L"20");
    Press(VK_RETURN);
    Type(L"1");
    Press(VK_RETURN);
    CheckFocus(app, Control::计算按钮, "on 计算按钮");
    Press(VK_SPACE);
    Check(app.WaitText(Control::编辑框4, L"0.8333333333333"), "Space on 计算按钮 calculates");
    CheckFocus(app, Control::计算按钮, "the focus stays on 计算按钮 after Space");
    Press(VK_TAB);
    Press(VK_TAB);
    CheckFocus(app, Control::清除按钮, "Tab, Tab reaches 清除按钮");
    Press(VK_RETURN);
    PressWith(VK_SHIFT, VK_TAB);
    CheckFocus(app, Control::编辑框4, "Shift+Tab after Enter on 清除按钮");
    ExpectTexts(app, L"100", L"20", L"1", L"0.8333333333333", "after Enter on 清除按钮");
    Press(VK_TAB);
    CheckFocus(app, Control::清除按钮, "back on 清除按钮");
    Press(VK_SPACE);
    Check(WaitFor([&] {
            return app.Text(Control::编辑框1).empty() && app.Text(Control::编辑框2).empty() &&
                   app.Text(Control::编辑框3).empty() && app.Text(Control::编辑框4).empty();
          }),
          "Space on 清除按钮 empties the four fields");
    CheckFocus(app, Control::清除按钮, "the focus stays on 清除按钮");
    CloseWithEsc(app);
  }
  {
    Program app;
    Press(VK_RETURN);
    Press(VK_RETURN);
    Press(VK_RETURN);
    CheckFocus(app, Control::计算按钮, "Enter, Enter, Enter on empty fields reaches 计算按钮");
    Press(VK_RETURN);
    Check(app.WaitText(Control::编辑框4, L"-1.#IND"), "all fields empty gives -1.#IND");
    CloseWithEsc(app);
  }
}

LRESULT CALLBACK OtherWindowProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

void FocusMemory() {
  Program app;
  Type(L"1");
  Press(VK_RETURN);
  Type(L"2");
  Press(VK_RETURN);
  Type(L"0.50");
  Check(app.WaitText(Control::编辑框3, L"0.50"), "0.50 typed into 编辑框3");

  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &OtherWindowProcedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"QuvendaDriverOther";
  RegisterClassW(&window_class);
  HWND other = CreateWindowExW(0, window_class.lpszClassName, L"another application",
                               WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                               nullptr, window_class.hInstance, nullptr);
  SetForegroundWindow(other);
  Check(WaitFor([&] { return GetForegroundWindow() == other; }), "another window is activated");
  Check(app.WaitText(Control::编辑框3, L"0.5"), "编辑框3 is rewritten when the window is left");
  SetForegroundWindow(app.main());
  Check(WaitFor([&] { return GetForegroundWindow() == app.main(); }), "the calculator is active again");
  CheckFocus(app, Control::编辑框3, "the focus comes back to 编辑框3");
  ExpectTexts(app, L"1", L"2", L"0.5", L"", "after switching away and back");
  DestroyWindow(other);
  UnregisterClassW(window_class.lpszClassName, window_class.hInstance);
  CloseWithEsc(app);
}

void Closing() {
  Program app;
  Press(VK_RETURN);
  PressWith(VK_SHIFT, VK_ESCAPE);
  Type(L"4");
  Check(app.WaitText(Control::编辑框2, L"4"), "Shift+Esc does not close the window");
  Check(IsWindow(app.main()) != 0, "the window is still there after Shift+Esc");
  CloseWithEsc(app);
}

// A window of the given class that belongs to the process, if any.
HWND FindProcessWindow(DWORD pid, const wchar_t* window_class) {
  HWND window = nullptr;
  while ((window = FindWindowExW(nullptr, window, window_class, nullptr)) != nullptr) {
    DWORD owner_pid = 0;
    GetWindowThreadProcessId(window, &owner_pid);
    if (owner_pid == pid) return window;
  }
  return nullptr;
}

std::wstring g_refusing;

// A build whose creation of 清除按钮 fails: an error box with no owner, no
// window of the program left, exit code -1 once the box is dismissed.
void StartFailure() {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + g_refusing + L"\"";
  if (!Check(CreateProcessW(g_refusing.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                            nullptr, nullptr, &startup, &process) != 0,
             "the failing build starts")) {
    return;
  }
  HWND box = nullptr;
  const bool shown = WaitFor([&] {
    box = FindProcessWindow(process.dwProcessId, L"#32770");
    return box != nullptr && IsWindowVisible(box);
  }, 10000);
  if (Check(shown, "an error box appears")) {
    Check(GetWindow(box, GW_OWNER) == nullptr, "the error box has no owner");
    Check(FindProcessWindow(process.dwProcessId, L"QuvendaMainWindow") == nullptr,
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
    Press(VK_RETURN);
  }
  const bool ended = WaitForSingleObject(process.hProcess, kTimeoutMs) == WAIT_OBJECT_0;
  if (Check(ended, "the process ends once the box is dismissed")) {
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    Check(code == 0xFFFFFFFFu, "exit code -1 (got " + std::to_string(code) + ")");
  } else {
    TerminateProcess(process.hProcess, 99);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

struct Scenario {
  const char* name;
  std::function<void()> run;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const int argc = __argc;
  wchar_t** argv = __wargv;
  if (argc < 3) return 2;
  g_program = argv[1];
  g_log = _wfopen(argv[2], L"wb");
  if (g_log == nullptr) return 2;
  if (argc > 3) g_exchange = argv[3];
  if (argc > 4) g_refusing = argv[4];

  const Scenario scenarios[] = {
      {"window", WindowAndControls},
      {"full pass with Enter", [] { FullPass(VK_RETURN, "Enter"); }},
      {"full pass with Down", [] { FullPass(VK_DOWN, "Down"); }},
      {"rate rewrite", RateRewrite},
      {"filter", Filter},
      {"paste", Paste},
      {"long paste", LongPaste},
      {"clicks into fields", ClicksIntoFields},
      {"tab cycle", TabCycle},
      {"buttons", Buttons},
      {"focus memory", FocusMemory},
      {"closing", Closing},
      {"start-up failure", StartFailure},
  };
  for (const auto& scenario : scenarios) {
    g_scenario = scenario.name;
    const auto start = std::chrono::steady_clock::now();
    try {
      scenario.run();
    } catch (const BrokenRun&) {
      Log("FAIL  " + g_scenario + ": could not go on");
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    Log("time  " + g_scenario + ": " + std::to_string(ms) + " ms");
  }
  Log("RESULT " + std::to_string(g_passed) + " " + std::to_string(g_failed));
  std::fclose(g_log);
  return g_failed == 0 ? 0 : 1;
}
