/*
 * Registers and creates a label window class that paints its own text. Each label keeps three
 * things in its window extra bytes: a pointer to its row's settings, stored at WM_NCCREATE from
 * the create parameter; the font last given by WM_SETFONT; and a high-contrast flag. Paint reads
 * all three. RegisterLabelClass must succeed before CreateLabel. The settings are only pointed to,
 * so they must outlive the label.
 */
#include "shells/win32/label.h"

#include <string>

#include "shells/win32/colour.h"
#include "shells/win32/text.h"

namespace quvenda::win32 {
namespace {

// Window extra bytes: the row, the font given with WM_SETFONT, and whether
// the system's high contrast is on.
constexpr int kSpecSlot = 0;
// Offsets are in bytes, one LONG_PTR apart: with 8-byte pointers the font is at 8 and the flag at
// 16. kSlots sizes cbWndExtra to match.
constexpr int kFontSlot = static_cast<int>(sizeof(LONG_PTR));
constexpr int kContrastSlot = 2 * static_cast<int>(sizeof(LONG_PTR));
constexpr int kSlots = 3;

const ControlSettings* LabelSettingsOf(HWND hwnd) {
  return reinterpret_cast<const ControlSettings*>(GetWindowLongPtrW(hwnd, kSpecSlot));
}

UINT AlignmentFlags(Align align) {
  switch (align) {
    case Align::Left: return DT_LEFT;
    case Align::Centre: return DT_CENTER;
    case Align::Right: return DT_RIGHT;
  }
  // Reached only for a value outside the three enumerators.
  return DT_LEFT;
}

void Paint(HWND hwnd) {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd, &paint);
  if (dc == nullptr) return;
  const ControlSettings* settings = LabelSettingsOf(hwnd);
  RECT client{};
  GetClientRect(hwnd, &client);
  const bool high_contrast = GetWindowLongPtrW(hwnd, kContrastSlot) != 0;
  // A label with no settings is filled in the CreditLine row's colours, and its text is skipped
  // below.
  const ColourPair colours = ColoursOf(settings != nullptr ? *settings : SettingsOf(Control::CreditLine),
                                    high_contrast);
  // The brush is made and deleted on each paint, so a change of colours needs only the stored
  // flag.
  HBRUSH brush = CreateSolidBrush(colours.background);
  FillRect(dc, &client, brush);
  DeleteObject(brush);

  const int length = GetWindowTextLengthW(hwnd);
  if (length > 0 && settings != nullptr) {
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // copied, not length, goes to DrawTextW, so only what was actually read is drawn.
    const int copied = GetWindowTextW(hwnd, text.data(), length + 1);
    auto font = reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, kFontSlot));
    HGDIOBJ old_font = font != nullptr ? SelectObject(dc, font) : nullptr;
    // Transparent, so the glyphs do not paint a background of their own over the fill.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colours.text);
    // DT_VCENTER needs DT_SINGLELINE to take effect, and DT_NOPREFIX shows an ampersand as
    // written.
    DrawTextW(dc, text.c_str(), copied, &client,
              DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | AlignmentFlags(settings->align));
    if (old_font != nullptr) SelectObject(dc, old_font);
  }
  EndPaint(hwnd, &paint);
}

LRESULT CALLBACK LabelProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      // CreateLabel passes the settings pointer here, before any paint can read it.
      SetWindowLongPtrW(hwnd, kSpecSlot, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_SETFONT:
      // Only the handle is stored: the label neither copies nor deletes the font.
      SetWindowLongPtrW(hwnd, kFontSlot, static_cast<LONG_PTR>(wparam));
      // A nonzero low word of lparam asks for a redraw.
      if (LOWORD(lparam) != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return GetWindowLongPtrW(hwnd, kFontSlot);
    case WM_SETTEXT: {
      // The default procedure stores the text. The label is then invalidated so that Paint shows
      // it.
      const LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills the whole label
    case WM_PAINT:
      Paint(hwnd);
      return 0;
    case WM_NCHITTEST:
      // The mouse falls through to the main window: a label never takes the
      // focus, not even by a click.
      return HTTRANSPARENT;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

bool RegisterLabelClass(HINSTANCE instance) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  // Already registered for this instance: the call succeeds without registering again.
  // GetClassInfoExW fills the structure, so cbSize is set again before reuse.
  if (GetClassInfoExW(instance, kLabelClass, &window_class) != 0) return true;
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  window_class.lpfnWndProc = &LabelProcedure;
  window_class.cbWndExtra = kSlots * static_cast<int>(sizeof(LONG_PTR));
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // NULL_BRUSH: the class erases nothing itself, and WM_PAINT covers the whole client area.
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  window_class.lpszClassName = kLabelClass;
  return RegisterClassExW(&window_class) != 0;
}

HWND CreateLabel(HINSTANCE instance, HWND parent, const ControlSettings& settings, int id,
                 const RECT& place, bool high_contrast) {
  const std::wstring text = WideFromUtf8(settings.text);
  HWND label = CreateWindowExW(0, kLabelClass, text.c_str(), kLabelStyle, place.left, place.top,
                               place.right - place.left, place.bottom - place.top, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                               const_cast<ControlSettings*>(&settings));
  // The flag is set after creation. Until then the zeroed extra bytes read as off.
  if (label != nullptr) SetWindowLongPtrW(label, kContrastSlot, high_contrast ? 1 : 0);
  return label;
}

void SetLabelHighContrast(HWND label, bool high_contrast) {
  SetWindowLongPtrW(label, kContrastSlot, high_contrast ? 1 : 0);
  // Nothing is erased first (WM_ERASEBKGND paints nothing): the new colours
  // replace the old ones in one pass.
  InvalidateRect(label, nullptr, FALSE);
}

}  // namespace quvenda::win32
