// The main window's own painting, in this process: the dark cyan it paints
// when asked to paint into another device context (WM_PRINTCLIENT), which is
// how themed push buttons fill their transparent corners. Needs a display
// (with_display.sh gives it one).

#include <gtest/gtest.h>

#include "app/controls.h"
#include "shells/win32/main_window.h"
#include "shells/win32/win.h"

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

}  // namespace
}  // namespace quvenda::win32
