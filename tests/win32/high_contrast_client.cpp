// Starts the real quvenda.exe, fills its fields, leaves a selection in
// 编辑框2, and then turns the system's high contrast on, off, on and off
// again while the window is open, each time through one of the two messages
// by which Windows tells a program so. Wine has no high-contrast mode, so
// the switch sits in the program's import of SystemParametersInfoW and the
// system colours are set in the program's own process (high_contrast_hook.h);
// the scheme's colours cannot be taken for the product's (high_contrast.h).
// Checked from screenshots of the window:
//
// - while on, every pixel of the client area is a colour of the scheme, or a
//   blend of one of its text pairs (smoothed glyph edges); no product colour
//   is left, and the ground, captions, fields, result, selection and buttons
//   each show the system pair they belong to;
// - while off, every pixel equals the one before the first switch;
// - every switch keeps the fields' texts, the selection, the caret and the
//   focus, and leaves no brush behind.
//
//   high_contrast_client.exe PROGRAM LOG EXCHANGE_FOLDER
//
// run_high_contrast.sh serves the screenshots and keeps the named ones.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/controls.h"
#include "shells/win32/control_id.h"
#include "tests/win32/capture.h"
#include "tests/win32/client.h"
#include "tests/win32/high_contrast.h"
#include "tests/win32/high_contrast_hook.h"

namespace {

using namespace quvenda::test_client;
using quvenda::Control;
using quvenda::ControlSettings;
using quvenda::SettingsOf;
namespace hook = quvenda::high_contrast_hook;

CheckLog g_log;
std::wstring g_exchange;

bool Check(bool ok, const std::string& what) { return g_log.Check(ok, what); }
void Log(const std::string& line) { g_log.Line(line); }

std::string Hex(std::uint32_t pixel) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%06lX", static_cast<unsigned long>(pixel));
  return buffer;
}

std::string Rect(const RECT& r) {
  char text[96];
  std::snprintf(text, sizeof text, "%ld,%ld %ldx%ld", r.left, r.top, r.right - r.left,
                r.bottom - r.top);
  return text;
}

// ------------------------------------------------------------- the program

struct Program {
  HWND window = nullptr;
  DWORD thread = 0;
  HWND Hwnd(Control control) const {
    return GetDlgItem(window, quvenda::win32::ControlId(control));
  }
};

// The hook in the program's thread and what it reports.
class Remote {
 public:
  bool Open(DWORD process, DWORD thread) {
    wchar_t name[64];
    hook::MappingName(process, name);
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  sizeof(hook::Shared), name);
    if (mapping_ == nullptr) return false;
    shared_ = static_cast<hook::Shared*>(
        MapViewOfFile(mapping_, FILE_MAP_WRITE | FILE_MAP_READ, 0, 0, sizeof(hook::Shared)));
    message_ = RegisterWindowMessageW(hook::kCommandMessage);
    return shared_ != nullptr && message_ != 0 && QuvendaHighContrastWatch(thread, &hook_);
  }
  ~Remote() {
    if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    if (shared_ != nullptr) UnmapViewOfFile(shared_);
    if (mapping_ != nullptr) CloseHandle(mapping_);
  }

  // Carried out in the program's thread before this returns.
  bool Send(HWND window, hook::Command command) {
    ++serial_;
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, message_, command, serial_, SMTO_ABORTIFHUNG, 10000, &ignored);
    return shared_->done == serial_;
  }
  const hook::Shared& shared() const { return *shared_; }

 private:
  HANDLE mapping_ = nullptr;
  hook::Shared* shared_ = nullptr;
  UINT message_ = 0;
  HHOOK hook_ = nullptr;
  LONG serial_ = 0;
};

// What a switch must leave as it was.
struct State {
  std::array<std::wstring, 4> texts;
  DWORD selection_start = 0, selection_end = 0;  // of 编辑框2
  HWND focus = nullptr;
  HWND caret_window = nullptr;
  RECT caret{};  // in caret_window's client area
};

constexpr std::array<Control, 4> kFields{Control::TopUp, Control::Bonus, Control::Rate,
                                         Control::Result};

State ReadState(const Program& program) {
  State state;
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    state.texts[i] = WindowText(program.Hwnd(kFields[i]));
  }
  DWORD_PTR selection = 0;
  SendMessageTimeoutW(program.Hwnd(Control::Bonus), EM_GETSEL, 0, 0, SMTO_ABORTIFHUNG,
                      kDefaultTimeoutMs, &selection);
  state.selection_start = LOWORD(selection);
  state.selection_end = HIWORD(selection);
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (GetGUIThreadInfo(program.thread, &info)) {
    state.focus = info.hwndFocus;
    state.caret_window = info.hwndCaret;
    state.caret = info.rcCaret;
  }
  return state;
}

void CheckState(const State& now, const State& before, const Program& program,
                const std::string& when) {
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    Check(now.texts[i] == before.texts[i],
          std::string(SettingsOf(kFields[i]).role) + " keeps \"" + Narrow(before.texts[i]) +
              "\" " + when + " (it has \"" + Narrow(now.texts[i]) + "\")");
  }
  Check(now.selection_start == before.selection_start && now.selection_end == before.selection_end,
        "the selection in 编辑框2 stays " + std::to_string(before.selection_start) + ".." +
            std::to_string(before.selection_end) + " " + when + " (it is " +
            std::to_string(now.selection_start) + ".." + std::to_string(now.selection_end) + ")");
  Check(now.focus == before.focus && now.focus == program.Hwnd(Control::Bonus),
        "the focus stays in 编辑框2 " + when);
  Check(now.caret_window == before.caret_window && EqualRect(&now.caret, &before.caret),
        "the caret stays at " + Rect(before.caret) + " " + when + " (it is at " + Rect(now.caret) +
            ")");
}

// --------------------------------------------------------------- the screen

struct Shot {
  Capture capture;
  RECT client{};  // the client area in the capture
  RECT caret{};  // the caret's cell in the capture, a pixel wider each way
  std::vector<std::pair<Control, RECT>> boxes;  // every control in the capture

  RECT Box(Control control) const {
    for (const auto& [c, box] : boxes) {
      if (c == control) return box;
    }
    return RECT{};
  }
  bool InCaret(int x, int y) const {
    const POINT p{x, y};
    return PtInRect(&caret, p) != 0;
  }
};

Shot Take(const Program& program, const State& state, const char* name) {
  Shot shot;
  RECT outer{};
  GetWindowRect(program.window, &outer);
  RECT client{};
  GetClientRect(program.window, &client);
  MapWindowPoints(program.window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  OffsetRect(&client, -outer.left, -outer.top);
  shot.client = client;
  if (state.caret_window != nullptr) {
    RECT caret = state.caret;
    MapWindowPoints(state.caret_window, nullptr, reinterpret_cast<POINT*>(&caret), 2);
    OffsetRect(&caret, -outer.left, -outer.top);
    InflateRect(&caret, 1, 1);
    shot.caret = caret;
  }
  for (const ControlSettings& row : quvenda::kControls) {
    RECT box{};
    GetWindowRect(program.Hwnd(row.control), &box);
    OffsetRect(&box, -outer.left, -outer.top);
    shot.boxes.emplace_back(row.control, box);
  }
  shot.capture = CaptureWindow(g_exchange, program.window, 20000, name);
  return shot;
}

// Pixels of the client area that differ, the caret's cell left out (it
// blinks).
int Differences(const Shot& a, const Shot& b, std::string* first) {
  int count = 0;
  for (LONG y = a.client.top; y < a.client.bottom; ++y) {
    for (LONG x = a.client.left; x < a.client.right; ++x) {
      if (a.InCaret(x, y)) continue;
      if (a.capture.At(x, y) == b.capture.At(x, y)) continue;
      if (count++ == 0 && first != nullptr) {
        *first = "first at " + std::to_string(x - a.client.left) + "," +
                 std::to_string(y - a.client.top) + ": " + Hex(b.capture.At(x, y)) + " -> " +
                 Hex(a.capture.At(x, y));
      }
    }
  }
  return count;
}

// The screen once painting has settled: two shots in a row alike.
Shot Settled(const Program& program, const State& state, const char* name) {
  Shot last = Take(program, state, name);
  for (int i = 0; i < 10; ++i) {
    Sleep(150);
    Shot next = Take(program, state, name);
    const bool same = next.capture.width == last.capture.width && Differences(next, last, nullptr) == 0;
    last = std::move(next);
    if (same) break;
  }
  return last;
}

std::uint32_t AtClient(const Shot& shot, int x, int y) {
  return shot.capture.At(shot.client.left + x, shot.client.top + y);
}

RECT Inside(RECT box, int by) {
  InflateRect(&box, -by, -by);
  return box;
}

constexpr std::uint32_t Product(quvenda::Rgb rgb) { return Pixel(rgb); }

// Today's look: the product's colours where they belong.
void CheckProductColours(const Shot& shot, const std::string& when) {
  for (POINT p : {POINT{5, 5}, POINT{150, 60}, POINT{340, 120}}) {
    const std::uint32_t got = AtClient(shot, p.x, p.y);
    Check(got == Product(quvenda::kDarkCyan),
          "dark cyan ground at " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + when +
              " (it is " + Hex(got) + ")");
  }
  // Text of the row's colour on the row's ground (smoothed glyphs may have
  // few pixels of exactly the text colour).
  struct Expect {
    Control control;
    const char* what;
  };
  for (const Expect& e : {Expect{Control::TopUpCaption, "yellow caption"}, Expect{Control::RateCaption, "yellow caption"},
                          Expect{Control::CreditLine, "green credit line"}, Expect{Control::Result, "red result"},
                          Expect{Control::TopUp, "black figures on white"}}) {
    const ControlSettings& row = SettingsOf(e.control);
    const RECT box = Inside(shot.Box(e.control), 2);
    const std::uint32_t ground = Product(row.background), text = Product(row.text_colour);
    int grounds = 0, ink = 0;
    for (LONG y = box.top; y < box.bottom; ++y) {
      for (LONG x = box.left; x < box.right; ++x) {
        const std::uint32_t pixel = shot.capture.At(x, y);
        if (pixel == ground) {
          ++grounds;
        } else if (Between(pixel, ground, text) && !shot.InCaret(x, y)) {
          ++ink;
        }
      }
    }
    Check(grounds > 0 && ink > 0, std::string(row.role) + ": " + e.what + " " + when + " (" +
                                      std::to_string(grounds) + " ground, " + std::to_string(ink) +
                                      " ink pixels)");
  }
}

// High contrast: nothing but the scheme, and each pair where it belongs.
void CheckSchemeColours(const Shot& shot, const std::string& when) {
  int foreign = 0, product = 0, exact = 0;
  std::string first;
  const std::uint32_t products[] = {
      Product(quvenda::kDarkCyan), Product(quvenda::kYellow), Product(quvenda::kGreen),
      Product(quvenda::kRed),      Product(quvenda::kBlack),  Product(quvenda::kWhite)};
  for (LONG y = shot.client.top; y < shot.client.bottom; ++y) {
    for (LONG x = shot.client.left; x < shot.client.right; ++x) {
      const std::uint32_t pixel = shot.capture.At(x, y);
      for (std::uint32_t p : products) product += pixel == p ? 1 : 0;
      bool ok = IsSchemeColour(pixel);
      // The caret inverts what it stands on.
      if (!ok && shot.InCaret(x, y)) ok = IsSchemeColour(pixel ^ 0xFFFFFFu);
      if (!ok && foreign++ < 5) {
        char where[48];
        std::snprintf(where, sizeof where, " %ld,%ld=#%06lX", x - shot.client.left,
                      y - shot.client.top, static_cast<unsigned long>(pixel));
        first += where;
      }
      for (COLORREF ref : kHighContrastScheme) {
        if (pixel == PixelOf(ref)) {
          ++exact;
          break;
        }
      }
    }
  }
  const long area = static_cast<long>(shot.client.right - shot.client.left) *
                    (shot.client.bottom - shot.client.top);
  Log("info  " + when + ": " + std::to_string(area) + " client pixels, " + std::to_string(exact) +
      " exactly a system colour, " + std::to_string(area - exact - foreign) +
      " blends of a system pair, " + std::to_string(foreign) + " other");
  Check(foreign == 0, "every pixel of the client area is a system colour or a blend of a pair " +
                          when + " (" + std::to_string(foreign) + " are not:" + first + ")");
  Check(product == 0, "no product colour is left " + when + " (" + std::to_string(product) +
                          " pixels)");

  const std::uint32_t window = SchemePixel(COLOR_WINDOW);
  for (POINT p : {POINT{5, 5}, POINT{150, 60}, POINT{340, 120}}) {
    const std::uint32_t got = AtClient(shot, p.x, p.y);
    Check(got == window, "COLOR_WINDOW ground at " + std::to_string(p.x) + "," +
                             std::to_string(p.y) + " " + when + " (it is " + Hex(got) + ")");
  }
  // Each part on its pair's ground, with text (ink) of that pair on it:
  // smoothed glyphs may have few pixels of exactly the text colour.
  struct Expect {
    Control control;
    int ground, text;
  };
  for (const Expect& e : {Expect{Control::TopUpCaption, COLOR_WINDOW, COLOR_WINDOWTEXT},
                          Expect{Control::RateCaption, COLOR_WINDOW, COLOR_WINDOWTEXT},
                          Expect{Control::CreditLine, COLOR_WINDOW, COLOR_WINDOWTEXT},
                          Expect{Control::TopUp, COLOR_WINDOW, COLOR_WINDOWTEXT},
                          Expect{Control::Result, COLOR_WINDOW, COLOR_WINDOWTEXT},
                          Expect{Control::Bonus, COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT},
                          Expect{Control::Clear, COLOR_BTNFACE, COLOR_BTNTEXT},
                          Expect{Control::Calculate, COLOR_BTNFACE, COLOR_BTNTEXT}}) {
    const RECT box = Inside(shot.Box(e.control), 2);
    const std::uint32_t ground = SchemePixel(e.ground), text = SchemePixel(e.text);
    int grounds = 0, ink = 0;
    for (LONG y = box.top; y < box.bottom; ++y) {
      for (LONG x = box.left; x < box.right; ++x) {
        const std::uint32_t pixel = shot.capture.At(x, y);
        if (pixel == ground) {
          ++grounds;
        } else if (Between(pixel, ground, text) && !shot.InCaret(x, y)) {
          ++ink;
        }
      }
    }
    Check(grounds > 0 && ink > 0,
          std::string(SettingsOf(e.control).role) + ": text in system colour " +
              std::to_string(e.text) + " " + Hex(text) + " on " + std::to_string(e.ground) + " " +
              Hex(ground) + " " + when + " (" + std::to_string(grounds) + " ground, " +
              std::to_string(ink) + " ink pixels)");
  }
}

// ---------------------------------------------------------------- the steps

enum class Trigger { kSettingChange, kSysColorChange };

struct Switch {
  bool on;
  Trigger trigger;
  const char* shot_name;
};

// On and off by each message: Windows changes the system colours and sends
// WM_SYSCOLORCHANGE, and sends WM_SETTINGCHANGE with SPI_SETHIGHCONTRAST;
// each step lets only one of them find the setting changed.
constexpr Switch kSwitches[] = {
    {true, Trigger::kSettingChange, "on"},
    {false, Trigger::kSysColorChange, "off-again"},
    {true, Trigger::kSysColorChange, "on-again"},
    {false, Trigger::kSettingChange, "off-last"},
};

void SysColorChange(HWND window) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_SYSCOLORCHANGE, 0, 0, SMTO_ABORTIFHUNG, 10000, &ignored);
}

void SettingChange(HWND window) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0, SMTO_ABORTIFHUNG, 10000,
                      &ignored);
}

void TypeKeys(const char* keys) {
  for (const char* c = keys; *c != '\0'; ++c) {
    PressKey(*c == '.' ? VK_OEM_PERIOD : *c == '\n' ? VK_RETURN : static_cast<WORD>(*c));
  }
}

bool FillTheForm(const Program& program) {
  auto text_is = [&](Control c, const wchar_t* text) {
    return WaitFor([&] { return WindowText(program.Hwnd(c)) == text; });
  };
  TypeKeys("1000\n");
  if (!Check(text_is(Control::TopUp, L"1000"), "1000 typed into 编辑框1")) return false;
  TypeKeys("200\n");
  if (!Check(text_is(Control::Bonus, L"200"), "200 typed into 编辑框2")) return false;
  TypeKeys("0.6\n");
  if (!Check(text_is(Control::Rate, L"0.6"), "0.6 typed into 编辑框3")) return false;
  TypeKeys("\n");  // on 计算按钮: calculates
  if (!Check(WaitFor([&] { return !WindowText(program.Hwnd(Control::Result)).empty(); }),
             "a result in 编辑框4")) {
    return false;
  }
  // Back to 编辑框2 without emptying anything, then the last two digits
  // selected with the caret before them.
  for (int i = 0; i < 2; ++i) {
    SendKey(VK_SHIFT, true);
    PressKey(VK_TAB);
    SendKey(VK_SHIFT, false);
  }
  if (!Check(WaitFor([&] { return FocusOf(program.thread) == program.Hwnd(Control::Bonus); }),
             "the focus back in 编辑框2")) {
    return false;
  }
  PressKey(VK_END);
  SendKey(VK_SHIFT, true);
  PressKey(VK_LEFT);
  PressKey(VK_LEFT);
  SendKey(VK_SHIFT, false);
  return Check(WaitFor([&] {
                 const State s = ReadState(program);
                 return s.selection_start == 1 && s.selection_end == 3;
               }),
               "\"00\" selected in 编辑框2");
}

void Run(const std::wstring& path) {
  BecomeDpiAware();
  Process process(path);
  if (!Check(process.started(), "the program starts")) return;
  Program program;
  WaitFor([&] { return (program.window = FindProcessWindow(process.id(), L"Quvenda1.01")) != nullptr; },
          15000);
  if (!Check(program.window != nullptr, "a window titled Quvenda1.01 appears")) return;
  program.thread = GetWindowThreadProcessId(program.window, nullptr);
  if (!Check(WaitFor([&] { return FocusOf(program.thread) == program.Hwnd(Control::TopUp); },
                     15000),
             "the focus is in 编辑框1")) {
    return;
  }

  Remote remote;
  if (!Check(remote.Open(process.id(), program.thread), "the test's hook is in the program")) return;
  if (!Check(remote.Send(program.window, hook::kInstall), "the hook answers")) return;
  // Without the import the program never asks for the setting: the checks
  // below still run, and show what the screen does then.
  Check(remote.shared().installed != 0,
        "the program imports SystemParametersInfoW, now through the test's switch");
  Check(remote.shared().counting != 0, "the program's brushes are counted");

  if (!FillTheForm(program)) return;
  const State before = ReadState(program);
  Log("info  caret " + Rect(before.caret) + ", selection " + std::to_string(before.selection_start) +
      ".." + std::to_string(before.selection_end));

  const Shot today = Settled(program, before, "off");
  if (!Check(today.capture.width > 0, "a screenshot of the window")) return;
  CheckProductColours(today, "before any switch");
  Shot first_on;

  for (const Switch& step : kSwitches) {
    const std::string when = std::string(step.on ? "with high contrast on" : "with it off again") +
                             " (by " +
                             (step.trigger == Trigger::kSettingChange ? "WM_SETTINGCHANGE"
                                                                      : "WM_SYSCOLORCHANGE") +
                             ")";
    const hook::Command report = step.on ? hook::kReportOn : hook::kReportOff;
    const hook::Command colours = step.on ? hook::kSchemeColours : hook::kOriginalColours;
    if (step.trigger == Trigger::kSettingChange) {
      // The colours change while the setting still reads as before.
      Check(remote.Send(program.window, colours) && remote.shared().colours_set != 0,
            "system colours set");
      SysColorChange(program.window);
      const Shot between = Settled(program, before, "");
      if (step.on) {
        CheckProductColours(between, "after the system colours changed with high contrast off");
      } else {
        // Still on: the program follows the system's new colours.
        const std::uint32_t window = PixelOf(GetSysColor(COLOR_WINDOW));
        const std::uint32_t got = AtClient(between, 150, 60);
        Check(got == window, "the ground follows the system's new COLOR_WINDOW " + Hex(window) +
                                 " while high contrast stays on (it is " + Hex(got) + ")");
      }
      Check(remote.Send(program.window, report), "switch set");
      SettingChange(program.window);
    } else {
      Check(remote.Send(program.window, report), "switch set");
      Check(remote.Send(program.window, colours) && remote.shared().colours_set != 0,
            "system colours set");
      SysColorChange(program.window);
    }
    const Shot shot = Settled(program, before, step.shot_name);
    if (!Check(shot.capture.width == today.capture.width, "a screenshot " + when)) return;
    if (step.on) {
      CheckSchemeColours(shot, when);
      if (first_on.capture.width > 0) {
        std::string first;
        const int n = Differences(shot, first_on, &first);
        Check(n == 0, "the same pixels as the first time " + when + " (" + std::to_string(n) +
                          " differ; " + first + ")");
      } else {
        first_on = shot;
      }
    } else {
      std::string first;
      const int n = Differences(shot, today, &first);
      const long area = static_cast<long>(shot.client.right - shot.client.left) *
                        (shot.client.bottom - shot.client.top);
      Check(n == 0, "every client pixel as before the first switch " + when + " (" +
                        std::to_string(n) + " of " + std::to_string(area) + " differ; " + first + ")");
    }
    CheckState(ReadState(program), before, program, when);
    const hook::Shared& shared = remote.shared();
    Log("info  " + when + ": " + std::to_string(shared.reads) + " reads of the setting, " +
        std::to_string(shared.brushes_made) + " brushes made, " +
        std::to_string(shared.brushes_freed) + " freed");
    Check(shared.brushes_made <= shared.brushes_freed,
          "every brush made since the first switch has been freed again " + when + " (" +
              std::to_string(shared.brushes_made - shared.brushes_freed) + " left)");
  }

  PostMessageW(program.window, WM_CLOSE, 0, 0);
  if (Check(process.Ended(kDefaultTimeoutMs * 2), "the program ends on WM_CLOSE")) {
    Check(process.ExitCode() == 0, "exit code 0");
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (__argc < 4) return 2;
  if (!g_log.Open(__wargv[2])) return 2;
  g_exchange = __wargv[3];
  Run(__wargv[1]);
  return g_log.Finish();
}
