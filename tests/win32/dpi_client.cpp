// Starts the real quvenda.exe on a desktop of a given DPI and checks from
// outside what a user sees there: the window's outer rectangle, its client
// area and every control's rectangle against the table scaled for the DPI
// (within a pixel), every caption fitting its control, the captions drawn at
// a height in proportion to the DPI, and the colours exact.
//
//   dpi_client.exe PROGRAM LOG EXCHANGE_FOLDER DPI
//
// The prefix is set to DPI by the caller (run_dpi.sh), which also serves the
// screenshot: this client writes the rectangle to shot.request in the
// exchange folder and reads shot.bmp back once shot.done appears. Writes one
// line per check to LOG and ends with "RESULT <passed> <failed>".

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/controls.h"
#include "shells/win32/control_id.h"
#include "tests/win32/capture.h"
#include "tests/win32/client.h"

namespace {

using namespace quvenda::test_client;
using quvenda::Control;
using quvenda::ControlKind;
using quvenda::ControlSettings;
using quvenda::kControls;
using quvenda::SettingsOf;

CheckLog g_log;
std::wstring g_exchange;

bool Check(bool ok, const std::string& what) { return g_log.Check(ok, what); }
void Log(const std::string& line) { g_log.Line(line); }

int S(int value, int dpi) { return MulDiv(value, dpi, 96); }

std::string Rect(const RECT& r) {
  char text[96];
  std::snprintf(text, sizeof text, "%ld,%ld %ldx%ld", r.left, r.top, r.right - r.left,
                r.bottom - r.top);
  return text;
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

// The font a user should see at `dpi`: the default user-interface font's
// face, at its height for 96 DPI scaled. Built here from the stock font's
// description, not by the program's code.
HFONT ExpectedFont(int dpi, LONG* height) {
  LOGFONTW face{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
  face.lfHeight = MulDiv(face.lfHeight, dpi, ScreenDpi());
  *height = face.lfHeight;
  return CreateFontIndirectW(&face);
}

SIZE Extent(HFONT font, const std::wstring& text) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font);
  SIZE size{};
  GetTextExtentPoint32W(screen, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return size;
}

int EdgeAt(int dpi) {
  using ForDpi = int(WINAPI*)(int, UINT);
  auto get = reinterpret_cast<ForDpi>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
  return get != nullptr ? get(SM_CYEDGE, static_cast<UINT>(dpi)) : GetSystemMetrics(SM_CYEDGE);
}

RECT FrameAt(HWND window, int dpi) {
  RECT frame{0, 0, 0, 0};
  using ForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  auto adjust = reinterpret_cast<ForDpi>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  if (adjust != nullptr) {
    adjust(&frame, style, FALSE, ex_style, static_cast<UINT>(dpi));
  } else {
    AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  }
  return frame;
}

// ---------------------------------------------------------------- screenshot

Capture CaptureWindow(HWND window) { return quvenda::test_client::CaptureWindow(g_exchange, window); }

std::string Hex(std::uint32_t pixel) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%06lX", static_cast<unsigned long>(pixel));
  return buffer;
}

// Where a label's text left ink: every pixel that is not its ground.
struct Ink {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
  int exact = 0;  // pixels of exactly the text colour
  bool any() const { return right >= 0; }
};

Ink InkIn(const Capture& shot, const RECT& box, std::uint32_t ground, std::uint32_t colour) {
  Ink ink;
  for (LONG y = box.top; y < box.bottom; ++y) {
    for (LONG x = box.left; x < box.right; ++x) {
      const std::uint32_t pixel = shot.At(x, y);
      if (pixel == ground) continue;
      ink.left = std::min<int>(ink.left, x);
      ink.right = std::max<int>(ink.right, x);
      ink.top = std::min<int>(ink.top, y);
      ink.bottom = std::max<int>(ink.bottom, y);
      if (pixel == colour) ++ink.exact;
    }
  }
  return ink;
}

void Run(const std::wstring& program, int dpi) {
  BecomeDpiAware();
  const std::string at = " at " + std::to_string(dpi) + " DPI";
  if (!Check(ScreenDpi() == dpi, "the screen is set to " + std::to_string(dpi) + " DPI (it is " +
                                     std::to_string(ScreenDpi()) + ")")) {
    return;
  }
  Process process(program);
  if (!Check(process.started(), "the program starts")) return;
  HWND window = nullptr;
  WaitFor([&] { return (window = FindProcessWindow(process.id(), L"Quvenda1.01")) != nullptr; },
          15000);
  if (!Check(window != nullptr, "a window titled Quvenda1.01 appears")) return;
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  HWND first = GetDlgItem(window, quvenda::win32::ControlId(Control::TopUp));
  Check(WaitFor([&] { return FocusOf(thread) == first; }, 15000), "the focus is in 编辑框1");

  // The window: S(380) x S(250), centred with truncating halves.
  const int width = S(quvenda::kMainWindow.width, dpi), height = S(quvenda::kMainWindow.height, dpi);
  const int screen_w = GetSystemMetrics(SM_CXSCREEN), screen_h = GetSystemMetrics(SM_CYSCREEN);
  const RECT expected{(screen_w - width) / 2, (screen_h - height) / 2,
                      (screen_w - width) / 2 + width, (screen_h - height) / 2 + height};
  RECT outer{};
  GetWindowRect(window, &outer);
  Log("info  window " + Rect(outer) + at);
  Check(Near(outer, expected), "the outer rectangle is " + Rect(expected) + at + " (it is " +
                                   Rect(outer) + ")");

  // The client area: all that the frame, at this DPI, leaves.
  const RECT frame = FrameAt(window, dpi);
  RECT client{};
  GetClientRect(window, &client);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  const RECT client_on_screen{origin.x, origin.y, origin.x + client.right,
                              origin.y + client.bottom};
  const RECT client_expected{outer.left - frame.left, outer.top - frame.top,
                             outer.right - frame.right, outer.bottom - frame.bottom};
  Log("info  client " + Rect(client_on_screen));
  Check(Near(client_on_screen, client_expected),
        "the client area is " + Rect(client_expected) + at + " (it is " + Rect(client_on_screen) + ")");

  LONG font_height = 0;
  HFONT font = ExpectedFont(dpi, &font_height);
  Log("info  font height " + std::to_string(font_height) + at);
  const int minimum_field = Extent(font, L"\u5434").cy + 2 * EdgeAt(dpi);

  // Every control: the scaled table's place and size; a field no lower than
  // a CJK glyph and its edges.
  RECT boxes[quvenda::kControlCount]{};
  for (const ControlSettings& row : kControls) {
    HWND control = GetDlgItem(window, quvenda::win32::ControlId(row.control));
    const std::string name(row.role);
    if (!Check(control != nullptr, name + " exists")) continue;
    RECT box{};
    GetWindowRect(control, &box);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&box), 2);
    boxes[static_cast<int>(row.control)] = box;
    int want_height = S(row.height, dpi);
    if (row.kind == ControlKind::Field && want_height < minimum_field) want_height = minimum_field;
    const RECT want{S(row.left, dpi), S(row.top, dpi), S(row.left, dpi) + S(row.width, dpi),
                    S(row.top, dpi) + want_height};
    Log("info  " + name + " " + Rect(box));
    Check(Near(box, want), name + " is at " + Rect(want) + at + " (it is " + Rect(box) + ")");

    // Its caption fits: no wider than the control, in the font it should have.
    const std::wstring text = WindowText(control);
    if (!text.empty() && row.kind != ControlKind::Field) {
      const SIZE size = Extent(font, text);
      Check(size.cx <= box.right - box.left,
            name + "'s caption is " + std::to_string(size.cx) + " px wide, within " +
                std::to_string(box.right - box.left) + at);
    }
  }
  DeleteObject(font);

  // What the screen shows.
  const Capture shot = CaptureWindow(window);
  if (!Check(shot.width == outer.right - outer.left && shot.height == outer.bottom - outer.top,
             "a screenshot of the window")) {
    return;
  }
  const int dx = origin.x - outer.left, dy = origin.y - outer.top;
  auto on_shot = [&](RECT box) {
    OffsetRect(&box, dx, dy);
    return box;
  };
  const std::uint32_t cyan = Pixel(quvenda::kDarkCyan);
  // The client area's own ground, between the controls.
  for (POINT p : {POINT{S(5, dpi), S(5, dpi)}, POINT{S(150, dpi), S(60, dpi)},
                  POINT{S(340, dpi), S(120, dpi)}}) {
    const std::uint32_t got = shot.At(dx + p.x, dy + p.y);
    Check(got == cyan, "dark cyan at client (" + std::to_string(p.x) + ", " +
                           std::to_string(p.y) + ")" + at + " (it is " + Hex(got) + ")");
  }
  // The labels: dark cyan ground, text in its exact colour, at a height in
  // proportion to the DPI, and whole: its ink stays off the edge that
  // would cut it.
  for (Control label : {Control::TopUpCaption, Control::BonusCaption, Control::RateCaption, Control::ResultCaption,
                        Control::CreditLine}) {
    const ControlSettings& row = SettingsOf(label);
    const RECT box = on_shot(boxes[static_cast<int>(label)]);
    const std::string name(row.role);
    const std::uint32_t corner = shot.At(box.left, box.top);
    Check(corner == cyan, name + ": dark cyan ground" + at + " (it is " + Hex(corner) + ")");
    const Ink ink = InkIn(shot, box, cyan, Pixel(row.text_colour));
    if (!Check(ink.any(), name + ": its text is drawn" + at)) continue;
    Check(ink.exact > 0, name + ": " + std::to_string(ink.exact) + " pixels of exactly " +
                             Hex(Pixel(row.text_colour)) + at);
    const bool right_aligned = row.align == quvenda::Align::Right;
    const bool whole = right_aligned ? ink.left > box.left : ink.right < box.right - 1;
    Check(whole, name + ": its text ends inside the label" + at + " (ink " +
                     std::to_string(ink.left - box.left) + ".." +
                     std::to_string(ink.right - box.left) + " of " +
                     std::to_string(box.right - box.left) + ")");
    if (label != Control::CreditLine) {
      // CJK glyphs fill most of the em: their ink is about the font's height.
      const int ink_height = ink.bottom - ink.top + 1;
      const double ratio = ink_height / static_cast<double>(std::labs(font_height));
      char text[64];
      std::snprintf(text, sizeof text, "%d px, %.2f of the font's %ld", ink_height, ratio,
                    std::labs(font_height));
      Check(ratio > 0.7 && ratio <= 1.1, name + ": its glyphs are " + text + at);
    }
  }
  // The fields: white inside.
  for (Control field : {Control::TopUp, Control::Bonus, Control::Rate, Control::Result}) {
    const RECT box = on_shot(boxes[static_cast<int>(field)]);
    const std::uint32_t got = shot.At(box.left + S(4, dpi), (box.top + box.bottom) / 2);
    Check(got == Pixel(quvenda::kWhite), std::string(SettingsOf(field).role) + ": white inside" +
                                             at + " (it is " + Hex(got) + ")");
  }

  PostMessageW(window, WM_CLOSE, 0, 0);
  if (Check(process.Ended(kDefaultTimeoutMs * 2), "the program ends on WM_CLOSE")) {
    Check(process.ExitCode() == 0, "exit code 0");
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  if (__argc < 5) return 2;
  if (!g_log.Open(__wargv[2])) return 2;
  g_exchange = __wargv[3];
  Run(__wargv[1], _wtoi(__wargv[4]));
  return g_log.Finish();
}
