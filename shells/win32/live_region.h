#pragma once
// The result is announced. A screen reader speaks a new result without the
// operator leaving 计算按钮: the result field is a UI Automation live region
// (live setting "polite"), and each result written into it raises the
// live-region-changed WinEvent, on which UI Automation clients (Narrator) and
// WinEvent listeners (NVDA) speak the field's name: for this field, its
// caption followed by the result.
//
// UI Automation is looked up at run time from the system folder: where it is
// missing or too old, the field answers as every other field does and the
// program works as before, silently.

#include <string>

#include "app/controls.h"
#include "shells/win32/win.h"

namespace quvenda::win32 {

// The one field that announces what is written into it.
constexpr bool IsLiveRegion(Control field) { return field == Control::Result; }

// The answer to WM_GETOBJECT (wparam, lparam) for the live field `hwnd`
// named `name`: for UI Automation's root request, a provider that gives the
// live setting and leaves every other property to the field's accessible
// object and the window's own provider; 0 for any other request, or when UI
// Automation is not available, so that the caller goes on as before.
LRESULT AnswerLiveRegionRequest(HWND hwnd, const std::wstring& name, WPARAM wparam, LPARAM lparam);

// Tells screen readers that the live field's text has just changed.
void AnnounceLiveRegionChange(HWND hwnd);

// The live field is going: UI Automation lets go of the providers it holds
// for it.
void ForgetLiveRegion(HWND hwnd);

}  // namespace quvenda::win32
