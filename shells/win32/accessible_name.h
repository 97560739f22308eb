#pragma once
// A field's name for screen readers. A screen reader names an edit control
// after the STATIC control created just before it; our captions are labels of
// a window class of their own, created after the fields, so without help the
// fields would read as nameless edit boxes. The field answers WM_GETOBJECT for
// its client area with the edit control's standard accessible object, whose
// name is the caption: role, value, states and everything else stay the
// standard object's. A field whose changes are announced (the result) names
// the text it holds as well: a screen reader told that such a field changed
// speaks its name.

#include <string>

#include "shells/win32/win.h"

struct IAccessible;

namespace quvenda::win32 {

// The answer to WM_GETOBJECT (wparam, lparam) for the edit control `hwnd`
// named `name` (followed by its text, `with_text`); 0 when the request is not
// for the client area or the object cannot be made, so that the caller lets
// the edit control answer itself.
LRESULT AnswerGetObject(HWND hwnd, const std::wstring& name, bool with_text, WPARAM wparam,
                        LPARAM lparam);

// The object that answer hands out, with its one reference for the caller;
// nullptr when it cannot be made.
IAccessible* NewNamedClientObject(HWND hwnd, const std::wstring& name, bool with_text);

// `name`, followed by a space and the text of `hwnd` when it holds any: the
// name of a field that is read with its text.
std::wstring NameWithText(HWND hwnd, const std::wstring& name);

// COM set up on this thread, as handing objects to other processes needs.
bool ComReady();

}  // namespace quvenda::win32
