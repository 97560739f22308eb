#pragma once
// Display scale. Every length of the window and its controls is given for 96
// dots per inch and scaled to the DPI of the monitor the window is on. The
// functions that tell a window's DPI are newer than the oldest Windows this
// program runs on, so they are looked up when needed, never imported.

#include "shells/win32/win.h"

namespace quvenda::win32 {

inline constexpr int kBaseDpi = 96;

// Makes the process per-monitor aware where the manifest asked for it and the
// loader left it unaware (see dpi.cpp). Called before any window exists.
void TakeDpiAwareness();

// `value` pixels at 96 DPI, at `dpi`: rounded to the nearest pixel, as
// MulDiv rounds, so that 96 DPI gives back every value unchanged.
int Scale(int value, int dpi);

// The DPI a window is shown at: GetDpiForWindow (Windows 10 1607), else the
// effective DPI of its monitor (Windows 8.1), else the screen's.
int DpiOf(HWND window);

// The screen's DPI as the system's own metrics and stock fonts are sized for.
int SystemDpi();

// The thickness of a 3-D edge at `dpi` (SM_CYEDGE).
int EdgeHeightAt(int dpi);

// The platform's default user-interface font, in its own face, at `dpi`.
// The stock font is already sized for the system DPI, so it is scaled from
// there in one step, never from its height as if it were 96 DPI's. The
// caller deletes the font; null when none could be made.
HFONT CreateInterfaceFont(int dpi);

}  // namespace quvenda::win32
