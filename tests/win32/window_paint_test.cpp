// The main window's own painting, in this process: the dark cyan it paints
// when asked to paint into another device context (WM_PRINTCLIENT), which is
// how themed push buttons fill their transparent corners, and the system's
// colours instead when high contrast is on as the window is built. Needs a
// display (with_display.sh gives it one).

#include <gtest/gtest.h>

#include "app/controls.h"
#include "shells/win32/control_id.h"
#include "shells/win32/main_window.h"
#include "shells/win32/win.h"
#include "tests/win32/high_contrast.h"

namespace quvenda::win32 {
namespace {

TEST(MainWindowPainting, PaintsDarkCyanIntoADeviceContextItIsHanded) {
  MainWindow window(GetModuleHandleW(nullptr));
  ASSERT_TRUE(window.Build()) << "no display?";

  RECT client{};
  GetClientRect(window.hwnd(), &client);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // White first, so that a window that paints nothing is caught.
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

  SendMessageW(window.hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);

  const COLORREF cyan = RGB(kDarkCyan.r, kDarkCyan.g, kDarkCyan.b);
  const POINT samples[] = {
      {0, 0}, {client.right - 1, client.bottom - 1}, {client.right / 2, client.bottom / 2}};
  for (const POINT& p : samples) {
    EXPECT_EQ(GetPixel(dc, p.x, p.y), cyan) << "at " << p.x << ", " << p.y;
  }

  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  DestroyWindow(window.hwnd());
}

// What the window paints into a device context it is handed.
COLORREF PrintedGround(HWND window, POINT at) {
  RECT client{};
  GetClientRect(window, &client);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  const COLORREF pixel = GetPixel(dc, at.x, at.y);
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixel;
}

// The colours the window gives a field to paint with (WM_CTLCOLOREDIT).
struct FieldColours {
  COLORREF text, background, brush;
};
FieldColours FieldColoursOf(HWND window, Control field) {
  HWND edit = GetDlgItem(window, ControlId(field));
  HDC dc = GetDC(edit);
  auto* brush = reinterpret_cast<HBRUSH>(
      SendMessageW(window, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
  LOGBRUSH info{};
  if (brush != nullptr) GetObjectW(brush, sizeof info, &info);
  const FieldColours colours{GetTextColor(dc), GetBkColor(dc), info.lbColor};
  ReleaseDC(edit, dc);
  return colours;
}

// What a label shows in its top-left corner (its ground) once painted.
COLORREF LabelGround(HWND window, Control label) {
  HWND hwnd = GetDlgItem(window, ControlId(label));
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = GetDC(hwnd);
  const COLORREF pixel = GetPixel(dc, 0, 0);
  ReleaseDC(hwnd, dc);
  return pixel;
}

// High contrast already on when the program starts: the window is built in
// the system's colours, not only repainted in them on a later change. The
// system's own colours (wine's defaults: white ground, black text) differ
// from the product's ground, captions and result.
TEST(MainWindowPainting, StartsInTheSystemColoursUnderHighContrast) {
  using test_client::HighContrastSwitch;
  ASSERT_TRUE(HighContrastSwitch::Install(GetModuleHandleW(nullptr)))
      << "the window's code does not ask the system for the high-contrast setting";
  HighContrastSwitch::on = 1;
  const LONG reads = HighContrastSwitch::reads;
  MainWindow window(GetModuleHandleW(nullptr));
  const bool built = window.Build();
  HighContrastSwitch::on = 0;
  ASSERT_TRUE(built) << "no display?";
  EXPECT_GT(HighContrastSwitch::reads, reads) << "the setting was not read at start-up";

  const COLORREF ground = GetSysColor(COLOR_WINDOW), text = GetSysColor(COLOR_WINDOWTEXT);
  ASSERT_NE(ground, RGB(kDarkCyan.r, kDarkCyan.g, kDarkCyan.b));
  ASSERT_NE(text, RGB(kRed.r, kRed.g, kRed.b));
  EXPECT_EQ(PrintedGround(window.hwnd(), POINT{5, 5}), ground);
  for (Control field : {Control::TopUp, Control::Result}) {
    const FieldColours colours = FieldColoursOf(window.hwnd(), field);
    EXPECT_EQ(colours.text, text) << SettingsOf(field).role;
    EXPECT_EQ(colours.background, ground) << SettingsOf(field).role;
    EXPECT_EQ(colours.brush, ground) << SettingsOf(field).role;
  }
  for (Control label : {Control::TopUpCaption, Control::CreditLine}) {
    EXPECT_EQ(LabelGround(window.hwnd(), label), ground) << SettingsOf(label).role;
  }
  DestroyWindow(window.hwnd());
}

}  // namespace
}  // namespace quvenda::win32
