#pragma once
#include "app/controls.h"
#include "shells/win32/win.h"

namespace quvenda::win32 {

// COLORREF is 0x00BBGGRR.
constexpr COLORREF ToColorRef(Rgb rgb) {
  return static_cast<COLORREF>(rgb.r) | (static_cast<COLORREF>(rgb.g) << 8) |
         (static_cast<COLORREF>(rgb.b) << 16);
}

// Whether the operator has turned the system's high contrast on. Then the
// window gives up its own colours for the system's: someone who needs that
// setting cannot read yellow on dark cyan.
inline bool HighContrastOn() {
  HIGHCONTRASTW setting{};
  setting.cbSize = sizeof setting;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0) != 0 &&
         (setting.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

struct ColourPair {
  COLORREF text;
  COLORREF background;
};

// The client area's ground.
inline COLORREF WindowBackground(bool high_contrast) {
  return high_contrast ? GetSysColor(COLOR_WINDOW) : ToColorRef(kMainWindow.background);
}

// A field's or a label's colours: its row's own, or under high contrast the
// system's window pair. (Push buttons are drawn by the system in its button
// colours either way; a selection in a field in its highlight colours.)
inline ColourPair ColoursOf(const ControlSettings& settings, bool high_contrast) {
  if (high_contrast) return {GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW)};
  return {ToColorRef(settings.text_colour), ToColorRef(settings.background)};
}

}  // namespace quvenda::win32
