// The main window moving to a monitor of another scale, in this process:
// WM_DPICHANGED as Windows sends it (the new DPI in wParam, a pointer to the
// suggested rectangle in lParam; a pointer that only a message from inside
// the process can carry, and wine never sends the message itself). After it
// the window stands on the suggested rectangle, every control is at its
// place for the new DPI, all of them share one new font of the scaled
// height, the icons have the new sizes, texts, selection, focus and the
// focus remembered across a deactivation are as they were, and every window
// is painted once. Needs a display (with_display.sh gives it one).

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "app/controls.h"
#include "shells/win32/control_id.h"
#include "shells/win32/main_window.h"
#include "shells/win32/win.h"

namespace quvenda::win32 {
namespace {

int S(int value, int dpi) { return MulDiv(value, dpi, 96); }

std::string Describe(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top);
}

bool Near(const RECT& a, const RECT& b) {
  return std::labs(a.left - b.left) <= 1 && std::labs(a.top - b.top) <= 1 &&
         std::labs(a.right - b.right) <= 1 && std::labs(a.bottom - b.bottom) <= 1;
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

// The stock default font's height, as this process sees it, at `dpi`.
LONG ExpectedFontHeight(int dpi) {
  LOGFONTW face{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
  return MulDiv(face.lfHeight, dpi, ScreenDpi());
}

LONG FontHeight(HFONT font) {
  LOGFONTW face{};
  if (GetObjectW(font, sizeof face, &face) == 0) return 0;
  return face.lfHeight;
}

SIZE IconSize(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || GetIconInfo(icon, &info) == 0) return SIZE{0, 0};
  BITMAP bitmap{};
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return SIZE{bitmap.bmWidth, bitmap.bmHeight};
}

// Paints that this thread dispatches until its queue is empty, per window.
std::map<HWND, int> PumpCountingPaints() {
  std::map<HWND, int> paints;
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_PAINT) ++paints[message.hwnd];
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return paints;
}

// Paint messages sent to each window while the relayout runs: anything
// painted then would show a half-done layout. (An edit control erases its
// own background with the field's colour when its size or font changes;
// that shows nothing of the layout, and no erase is counted.)
std::map<HWND, std::string> g_sent_paints;
LRESULT CALLBACK CountSentPaints(int code, WPARAM wparam, LPARAM lparam) {
  const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION) {
    switch (sent->message) {
      case WM_PAINT: g_sent_paints[sent->hwnd] += "WM_PAINT "; break;
      case WM_NCPAINT: g_sent_paints[sent->hwnd] += "WM_NCPAINT "; break;
      default: break;
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

HWND Child(HWND window, Control control) { return GetDlgItem(window, ControlId(control)); }

class DpiChange : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(window_.Build()) << "no display?";
    main_ = window_.hwnd();
    PumpCountingPaints();
    // Some state a relayout must not touch.
    window_.WriteContent(Control::TopUp, "1000");
    window_.WriteContent(Control::Rate, "0.6");
    window_.WriteContent(Control::Result, "0.5454545454545");
    window_.GiveFocus(Control::Rate);
    SendMessageW(Child(main_, Control::Rate), EM_SETSEL, 1, 3);
    PumpCountingPaints();
  }
  void TearDown() override {
    if (IsWindow(main_)) DestroyWindow(main_);
    PumpCountingPaints();
  }

  // Sends the message as Windows does and lets the window repaint.
  std::map<HWND, int> ChangeTo(int dpi, const RECT& suggested) {
    g_sent_paints.clear();
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &CountSentPaints, nullptr, GetCurrentThreadId());
    RECT copy = suggested;
    SendMessageW(main_, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&copy));
    UnhookWindowsHookEx(hook);
    return PumpCountingPaints();
  }

  MainWindow window_{GetModuleHandleW(nullptr)};
  HWND main_ = nullptr;
};

TEST_F(DpiChange, LaysEverythingOutAgainAndKeepsWhatTheOperatorHasDone) {
  struct Case {
    int dpi;
    POINT place;  // of the suggested rectangle
  };
  // Up, further up, down and back to where it started.
  const Case cases[] = {{144, {100, 60}}, {192, {20, 10}}, {120, {300, 200}}, {96, {493, 259}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("at " + std::to_string(c.dpi) + " DPI");
    // A window keeps no font of its own: the first field shows which one it gave.
    HWND first = Child(main_, Control::TopUp);
    HFONT old_font = reinterpret_cast<HFONT>(SendMessageW(first, WM_GETFONT, 0, 0));
    const RECT suggested{c.place.x, c.place.y, c.place.x + S(380, c.dpi),
                         c.place.y + S(250, c.dpi)};
    const std::map<HWND, int> paints = ChangeTo(c.dpi, suggested);

    EXPECT_EQ(window_.dpi(), c.dpi);
    RECT outer{};
    GetWindowRect(main_, &outer);
    EXPECT_TRUE(EqualRect(&outer, &suggested) != 0)
        << "window " << Describe(outer) << ", suggested " << Describe(suggested);

    // One new font, of the scaled height, on the window and on every control;
    // the old one is gone.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(first, WM_GETFONT, 0, 0));
    EXPECT_EQ(FontHeight(font), ExpectedFontHeight(c.dpi));
    EXPECT_NE(font, old_font);
    EXPECT_EQ(GetObjectType(old_font), 0u) << "the old font is deleted";

    LOGFONTW face{};
    GetObjectW(font, sizeof face, &face);
    HDC screen = GetDC(nullptr);
    HGDIOBJ was = SelectObject(screen, font);
    SIZE glyph{};
    GetTextExtentPoint32W(screen, L"\u5434", 1, &glyph);
    SelectObject(screen, was);
    ReleaseDC(nullptr, screen);
    int edge = GetSystemMetrics(SM_CYEDGE);
    using ForDpi = int(WINAPI*)(int, UINT);
    if (auto get = reinterpret_cast<ForDpi>(reinterpret_cast<void (*)()>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")))) {
      edge = get(SM_CYEDGE, static_cast<UINT>(c.dpi));
    }
    const int minimum_field = glyph.cy + 2 * edge;

    for (const ControlSettings& row : kControls) {
      SCOPED_TRACE(std::string(row.role));
      HWND control = Child(main_, row.control);
      EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), font);
      RECT box{};
      GetWindowRect(control, &box);
      MapWindowPoints(nullptr, main_, reinterpret_cast<POINT*>(&box), 2);
      int height = S(row.height, c.dpi);
      if (row.kind == ControlKind::Field && height < minimum_field) height = minimum_field;
      const RECT want{S(row.left, c.dpi), S(row.top, c.dpi),
                      S(row.left, c.dpi) + S(row.width, c.dpi), S(row.top, c.dpi) + height};
      EXPECT_TRUE(Near(box, want)) << "at " << Describe(box) << ", wanted " << Describe(want);
      // Painted once, after everything was in place.
      const auto painted = paints.find(control);
      EXPECT_EQ(painted == paints.end() ? 0 : painted->second, 1) << "paints";
      EXPECT_EQ(g_sent_paints[control], "") << "painted during the relayout";
    }
    const auto painted = paints.find(main_);
    EXPECT_EQ(painted == paints.end() ? 0 : painted->second, 1) << "paints of the window";
    EXPECT_EQ(g_sent_paints[main_], "") << "the window painted during the relayout";

    // The icons at this DPI's sizes.
    const SIZE big = IconSize(reinterpret_cast<HICON>(SendMessageW(main_, WM_GETICON, ICON_BIG, 0)));
    const SIZE small =
        IconSize(reinterpret_cast<HICON>(SendMessageW(main_, WM_GETICON, ICON_SMALL, 0)));
    EXPECT_EQ(big.cx, S(32, c.dpi));
    EXPECT_EQ(big.cy, S(32, c.dpi));
    EXPECT_EQ(small.cx, S(16, c.dpi));
    EXPECT_EQ(small.cy, S(16, c.dpi));

    // Texts, selection, caret and focus as they were.
    EXPECT_EQ(window_.ReadContent(Control::TopUp), "1000");
    EXPECT_EQ(window_.ReadContent(Control::Bonus), "");
    EXPECT_EQ(window_.ReadContent(Control::Rate), "0.6");
    EXPECT_EQ(window_.ReadContent(Control::Result), "0.5454545454545");
    HWND rate = Child(main_, Control::Rate);
    EXPECT_EQ(GetFocus(), rate);
    DWORD start = 0, end = 0;
    SendMessageW(rate, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);
    GUITHREADINFO thread{};
    thread.cbSize = sizeof thread;
    GetGUIThreadInfo(GetCurrentThreadId(), &thread);
    EXPECT_EQ(thread.hwndCaret, rate) << "the caret is in the field";
  }

  // The focus the window remembers when it is deactivated comes back on
  // reactivation, as before the moves.
  HWND other = CreateWindowExW(0, L"STATIC", L"another window", WS_OVERLAPPED | WS_VISIBLE, 0, 0,
                               200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetActiveWindow(other);
  PumpCountingPaints();
  EXPECT_NE(GetFocus(), Child(main_, Control::Rate));
  SetActiveWindow(main_);
  PumpCountingPaints();
  EXPECT_EQ(GetFocus(), Child(main_, Control::Rate));
  DestroyWindow(other);
}

}  // namespace
}  // namespace quvenda::win32
