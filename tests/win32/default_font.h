#pragma once
// The size of a text in the default user-interface font, measured here on
// the screen's device context rather than through the shell's own code, so
// that the tests' expectations do not lean on what they test.

#include "shells/win32/win.h"

namespace quvenda::win32 {

inline SIZE DefaultFontExtent(const wchar_t* text, int length) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size{};
  GetTextExtentPoint32W(screen, text, length, &size);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return size;
}

}  // namespace quvenda::win32
