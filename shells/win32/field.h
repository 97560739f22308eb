#pragma once
// A field: a standard EDIT control whose window procedure is extended with the
// character filter, the focus-loss rewrite, the single-line layout (text line
// centred between two painted strips that count as border), its colours and
// the notifications it raises towards the event layer. Screen readers name it
// after its caption.

#include <functional>
#include <string>
#include <string_view>

#include "app/controls.h"
#include "entry/events.h"
#include "shells/win32/win.h"

namespace quvenda::win32 {

class Field {
 public:
  // Called for the field's own notifications (content changed, got focus,
  // lost focus); the owner decides whether events are being delivered yet.
  using Notify = std::function<void(Control, Event)>;

  // In the row's colours, or with high contrast in the system's.
  Field(HWND edit, const ControlSettings& settings, Notify notify, bool high_contrast = false);
  ~Field();
  Field(const Field&) = delete;
  Field& operator=(const Field&) = delete;

  HWND hwnd() const { return hwnd_; }

  std::wstring Text() const;
  // Replaces the text as the system does: the edit's own change notification
  // is dropped, then exactly one content-changed notification is raised.
  void Write(std::wstring_view text);
  // WM_CTLCOLOREDIT: text and background colours; returns the brush.
  HBRUSH Colours(HDC dc) const;
  // Takes the row's colours or, with high contrast, the system's as they are
  // now, in a brush made anew; the owner repaints.
  void SetHighContrast(bool high_contrast);
  // The DPI the field is laid out for, which sizes its edges; set before the
  // font that goes with it. Starts as the DPI of the window it is shown in.
  void SetDpi(int dpi) { dpi_ = dpi; }

  // Styles of the EDIT control for a field of this row.
  static DWORD Style(const ControlSettings& settings);
  static constexpr DWORD kExStyle = WS_EX_CLIENTEDGE;

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT OnMessage(UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Base(UINT message, WPARAM wparam, LPARAM lparam);

  void OnKillFocus();
  void SelectWholeCharacter(int direction);
  LRESULT OnKeyDown(WPARAM key, LPARAM lparam);
  LRESULT OnSetFont(WPARAM wparam, LPARAM lparam);
  void CentreTextLine(RECT& client) const;
  void PaintStrips();
  LRESULT HitTest(LPARAM lparam);
  void OnNotification(WORD code);

  HWND hwnd_;
  WNDPROC base_ = nullptr;
  const ControlSettings& spec_;
  Notify notify_;
  COLORREF text_colour_;
  COLORREF background_colour_;
  HBRUSH background_;
  bool writing_ = false;
  int dpi_;
  std::wstring accessible_name_;  // the caption's text
};

}  // namespace quvenda::win32
