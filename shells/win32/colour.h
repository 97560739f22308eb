#pragma once
#include "app/controls.h"
#include "shells/win32/win.h"

namespace quvenda::win32 {

// COLORREF is 0x00BBGGRR.
constexpr COLORREF ToColorRef(Rgb rgb) {
  return static_cast<COLORREF>(rgb.r) | (static_cast<COLORREF>(rgb.g) << 8) |
         (static_cast<COLORREF>(rgb.b) << 16);
}

}  // namespace quvenda::win32
