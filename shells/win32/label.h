#pragma once
// A label: a child window of a class of its own that paints its background
// and one line of text in the colours of its row, whatever the system colours
// are (unless the system's high contrast is on: then in the system's window
// colours), and lets the mouse fall through to the window beneath.

#include "app/controls.h"
#include "shells/win32/win.h"

namespace quvenda::win32 {

inline constexpr wchar_t kLabelClass[] = L"QuvendaLabel";
inline constexpr DWORD kLabelStyle = WS_CHILD | WS_CLIPSIBLINGS;

// Registers the label class once per process; false if it cannot be.
bool RegisterLabelClass(HINSTANCE instance);

// Creates a hidden label for the row at `place` (the row's rectangle at the
// window's DPI); the row is passed as the creation parameter and must outlive
// the window (the rows are constants).
HWND CreateLabel(HINSTANCE instance, HWND parent, const ControlSettings& settings, int id,
                 const RECT& place, bool high_contrast);

// Paints the label in its row's colours or, with high contrast, the system's
// (as they are now), at once.
void SetLabelHighContrast(HWND label, bool high_contrast);

}  // namespace quvenda::win32
