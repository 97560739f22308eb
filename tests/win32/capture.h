#pragma once
// Screenshots of a window for the test programs under wine. They are taken
// outside wine, from the X server, where the window is exactly as the
// operator sees it: the test program asks for one by writing the window's
// rectangle to shot.request in an exchange folder that its launching script
// watches, and reads shot.bmp back (24-bit) once shot.done appears.

#include "shells/win32/win.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/controls.h"
#include "tests/win32/client.h"

namespace quvenda::test_client {

struct Capture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top-down
  // Outside the picture: a value no pixel has.
  std::uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFFu;
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// The window as it is on the screen now; an empty capture when the script
// did not answer within timeout_ms. A shot given a name (letters, digits and
// dashes) is also kept by the script under that name, to be looked at.
inline Capture CaptureWindow(const std::wstring& exchange, HWND window, DWORD timeout_ms = 20000,
                             const char* name = "") {
  Capture capture;
  RECT outer{};
  GetWindowRect(window, &outer);
  const std::wstring request = exchange + L"\\shot.request";
  const std::wstring done = exchange + L"\\shot.done";
  const std::wstring bmp = exchange + L"\\shot.bmp";
  DeleteFileW(done.c_str());
  FILE* file = _wfopen((request + L".tmp").c_str(), L"wb");
  if (file == nullptr) return capture;
  std::fprintf(file, "%ld %ld %ld %ld %s\n", outer.right - outer.left, outer.bottom - outer.top,
               outer.left, outer.top, name);
  std::fclose(file);
  MoveFileW((request + L".tmp").c_str(), request.c_str());
  if (!WaitFor([&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; },
               timeout_ms)) {
    return capture;
  }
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

}  // namespace quvenda::test_client
