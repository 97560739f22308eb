#pragma once
// What the high-contrast tests share: a switch that the program's own
// SPI_GETHIGHCONTRAST reads (wine has no high-contrast mode to turn on: its
// SPI_SETHIGHCONTRAST fails and SPI_GETHIGHCONTRAST always says off), and a
// scheme of system colours that no colour of the product's own can be taken
// for, so that a screenshot tells the system's colours from the product's.

#include "shells/win32/win.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "app/controls.h"
#include "tests/win32/import_patch.h"

namespace quvenda::test_client {

// ------------------------------------------------------------------ switch

struct HighContrastSwitch {
  static inline volatile LONG on = 0;
  static inline volatile LONG reads = 0;  // SPI_GETHIGHCONTRAST asked through the switch
  static inline BOOL(WINAPI* ask_system)(UINT, UINT, PVOID, UINT) = nullptr;

  // Whatever the system answers, with the "on" flag as the switch says.
  static BOOL WINAPI SystemParametersInfo(UINT action, UINT number, PVOID data, UINT flags) {
    if (action != SPI_GETHIGHCONTRAST || data == nullptr ||
        static_cast<HIGHCONTRASTW*>(data)->cbSize != sizeof(HIGHCONTRASTW)) {
      return ask_system(action, number, data, flags);
    }
    InterlockedIncrement(&reads);
    auto* answer = static_cast<HIGHCONTRASTW*>(data);
    if (!ask_system(action, number, data, flags)) {
      answer->dwFlags = HCF_AVAILABLE;
      answer->lpszDefaultScheme = nullptr;
    }
    if (on != 0) {
      answer->dwFlags |= HCF_HIGHCONTRASTON;
    } else {
      answer->dwFlags &= ~static_cast<DWORD>(HCF_HIGHCONTRASTON);
    }
    return TRUE;
  }

  // Puts the switch between `module` and the system; false when the module
  // does not ask the system for the setting at all.
  static bool Install(HMODULE module) {
    void* original = nullptr;
    if (!PatchImport(module, "user32.dll", "SystemParametersInfoW",
                     reinterpret_cast<void*>(&SystemParametersInfo), &original)) {
      return false;
    }
    ask_system = reinterpret_cast<BOOL(WINAPI*)(UINT, UINT, PVOID, UINT)>(original);
    return true;
  }
};

// ------------------------------------------------------------------ scheme

// COLOR_SCROLLBAR (0) to COLOR_MENUBAR (30).
inline constexpr int kSystemColourCount = 31;

constexpr COLORREF Ref(int r, int g, int b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}

// Every red channel lies strictly between 0 and 255, and so does every
// blend of two of them, while every colour of the product has a red of 0 or
// 255: no product colour is one of these or lies between a pair of them.
inline constexpr std::array<COLORREF, kSystemColourCount> kHighContrastScheme{{
    Ref(90, 90, 120),    // COLOR_SCROLLBAR
    Ref(40, 20, 80),     // COLOR_BACKGROUND
    Ref(120, 30, 90),    // COLOR_ACTIVECAPTION
    Ref(100, 100, 110),  // COLOR_INACTIVECAPTION
    Ref(20, 10, 60),     // COLOR_MENU
    Ref(20, 10, 60),     // COLOR_WINDOW
    Ref(210, 100, 160),  // COLOR_WINDOWFRAME
    Ref(250, 240, 200),  // COLOR_MENUTEXT
    Ref(250, 240, 200),  // COLOR_WINDOWTEXT
    Ref(250, 240, 200),  // COLOR_CAPTIONTEXT
    Ref(120, 30, 90),    // COLOR_ACTIVEBORDER
    Ref(100, 100, 110),  // COLOR_INACTIVEBORDER
    Ref(60, 50, 70),     // COLOR_APPWORKSPACE
    Ref(250, 140, 20),   // COLOR_HIGHLIGHT
    Ref(30, 20, 5),      // COLOR_HIGHLIGHTTEXT
    Ref(70, 5, 40),      // COLOR_BTNFACE
    Ref(140, 60, 110),   // COLOR_BTNSHADOW
    Ref(150, 150, 170),  // COLOR_GRAYTEXT
    Ref(200, 230, 250),  // COLOR_BTNTEXT
    Ref(190, 190, 200),  // COLOR_INACTIVECAPTIONTEXT
    Ref(230, 200, 230),  // COLOR_BTNHIGHLIGHT
    Ref(35, 35, 45),     // COLOR_3DDKSHADOW
    Ref(180, 150, 180),  // COLOR_3DLIGHT
    Ref(250, 240, 200),  // COLOR_INFOTEXT
    Ref(20, 10, 60),     // COLOR_INFOBK
    Ref(110, 110, 130),  // 25, the alternate button face
    Ref(250, 140, 20),   // COLOR_HOTLIGHT
    Ref(120, 30, 90),    // COLOR_GRADIENTACTIVECAPTION
    Ref(100, 100, 110),  // COLOR_GRADIENTINACTIVECAPTION
    Ref(250, 140, 20),   // COLOR_MENUHILIGHT
    Ref(20, 10, 60),     // COLOR_MENUBAR
}};

inline std::array<int, kSystemColourCount> SystemColourIndices() {
  std::array<int, kSystemColourCount> indices{};
  for (int i = 0; i < kSystemColourCount; ++i) indices[static_cast<std::size_t>(i)] = i;
  return indices;
}

// 0x00RRGGBB, as screenshots hold them.
constexpr std::uint32_t PixelOf(COLORREF ref) {
  return ((ref & 0xFFu) << 16) | (ref & 0xFF00u) | ((ref >> 16) & 0xFFu);
}

inline std::uint32_t SchemePixel(int index) {
  return PixelOf(kHighContrastScheme[static_cast<std::size_t>(index)]);
}

// The pairs text is drawn in: a glyph's smoothed edge blends the two, each
// channel on its own (sub-pixel smoothing), so it lies in their box.
inline constexpr std::array<std::array<int, 2>, 3> kSystemPairs{{
    {COLOR_WINDOW, COLOR_WINDOWTEXT},
    {COLOR_BTNFACE, COLOR_BTNTEXT},
    {COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT},
}};

inline int Channel(std::uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xFFu); }

inline bool Between(std::uint32_t pixel, std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int low = std::min(Channel(a, shift), Channel(b, shift));
    const int high = std::max(Channel(a, shift), Channel(b, shift));
    if (Channel(pixel, shift) < low || Channel(pixel, shift) > high) return false;
  }
  return true;
}

// A colour of the scheme, or a blend of one of its text pairs.
inline bool IsSchemeColour(std::uint32_t pixel) {
  for (COLORREF ref : kHighContrastScheme) {
    if (pixel == PixelOf(ref)) return true;
  }
  for (const auto& pair : kSystemPairs) {
    if (Between(pixel, SchemePixel(pair[0]), SchemePixel(pair[1]))) return true;
  }
  return false;
}

}  // namespace quvenda::test_client
