#include "shells/win32/field.h"

#include <utility>

#include "entry/field.h"
#include "entry/input_mode.h"
#include "shells/win32/accessible_name.h"
#include "shells/win32/colour.h"
#include "shells/win32/dpi.h"
#include "shells/win32/live_region.h"
#include "shells/win32/text.h"

namespace quvenda::win32 {
namespace {

// Height of `text` in `font`, measured on a screen DC.
int TextHeight(HFONT font, const wchar_t* text, int length) {
  HDC dc = GetDC(nullptr);
  if (dc == nullptr) return 0;
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text, length, &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cy;
}

// A character beyond the BMP (an emoji, say, pasted in) is a pair of UTF-16
// units. Some edit controls (wine's) move the caret and delete by unit: the
// caret could stop between the two, and Backspace or Delete leave half a
// character, which no encoding can hold. The field's rules (entry/field.h)
// take a pair whole; where the control already does, they change nothing.
std::u16string_view Units(const std::wstring& text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");
  return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

int Position(DWORD position) { return static_cast<int>(position); }

struct Selection {
  DWORD start = 0;
  DWORD end = 0;
};

Selection SelectionOf(HWND hwnd) {
  Selection selection;
  SendMessageW(hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&selection.start),
               reinterpret_cast<LPARAM>(&selection.end));
  return selection;
}

HFONT FontOf(HWND hwnd) {
  return reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
}

}  // namespace

DWORD Field::Style(const ControlSettings& settings) {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | ES_AUTOHSCROLL;
  if (settings.tab_stop) style |= WS_TABSTOP;
  switch (settings.align) {
    case Align::Left: style |= ES_LEFT; break;
    case Align::Centre: style |= ES_CENTER; break;
    case Align::Right: style |= ES_RIGHT; break;
  }
  if (settings.multi_line) style |= ES_MULTILINE;
  if (settings.read_only) style |= ES_READONLY;
  return style;
}

Field::Field(HWND edit, const ControlSettings& settings, Notify notify, bool high_contrast)
    : hwnd_(edit),
      spec_(settings),
      notify_(std::move(notify)),
      text_colour_(ColoursOf(settings, high_contrast).text),
      background_colour_(ColoursOf(settings, high_contrast).background),
      background_(CreateSolidBrush(background_colour_)),
      dpi_(DpiOf(edit)),
      accessible_name_(WideFromUtf8(CaptionOf(settings.control))) {
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  base_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Field::Procedure)));
  // No limit of its own: 0 asks for the largest a single-line edit allows.
  SendMessageW(hwnd_, EM_LIMITTEXT, 0, 0);
}

Field::~Field() {
  if (hwnd_ != nullptr && IsWindow(hwnd_)) {
    SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base_));
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  }
  DeleteObject(background_);
}

std::wstring Field::Text() const {
  const int length = GetWindowTextLengthW(hwnd_);
  if (length <= 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(hwnd_, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

void Field::Write(std::wstring_view text) {
  const std::wstring terminated(text);
  writing_ = true;
  SetWindowTextW(hwnd_, terminated.c_str());
  writing_ = false;
  // The one content-changed notification of a write, after the text is in.
  SendMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), reinterpret_cast<LPARAM>(hwnd_));
}

HBRUSH Field::Colours(HDC dc) const {
  SetTextColor(dc, text_colour_);
  SetBkColor(dc, background_colour_);
  return background_;
}

void Field::SetHighContrast(bool high_contrast) {
  const ColourPair colours = ColoursOf(spec_, high_contrast);
  HBRUSH brush = CreateSolidBrush(colours.background);
  if (brush == nullptr) return;  // the old colours stay, with their brush
  text_colour_ = colours.text;
  background_colour_ = colours.background;
  DeleteObject(background_);
  background_ = brush;
}

LRESULT CALLBACK Field::Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* field = reinterpret_cast<Field*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (field == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  return field->OnMessage(message, wparam, lparam);
}

LRESULT Field::Base(UINT message, WPARAM wparam, LPARAM lparam) {
  return CallWindowProcW(base_, hwnd_, message, wparam, lparam);
}

// Before Backspace (direction -1) or Delete (+1) with nothing selected: a
// pair next to the caret on that side is selected, so that the key takes it
// whole.
void Field::SelectWholeCharacter(int direction) {
  const Selection selection = SelectionOf(hwnd_);
  if (selection.start != selection.end) return;
  const std::wstring text = Text();
  const TextRange removed = DeletedByKey(Units(text), Position(selection.start), direction);
  if (removed.end - removed.start == 2) {
    SendMessageW(hwnd_, EM_SETSEL, static_cast<WPARAM>(removed.start), removed.end);
  }
}

LRESULT Field::OnKeyDown(WPARAM key, LPARAM lparam) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool control = GetKeyState(VK_CONTROL) < 0;
  if (key == VK_DELETE && !shift && !control) SelectWholeCharacter(+1);
  // A single-line edit moves the caret on Up as on Left, on Down as on Right.
  int direction = 0;
  if (key == VK_LEFT || key == VK_UP) direction = -1;
  if (key == VK_RIGHT || key == VK_DOWN) direction = +1;
  const LRESULT result = Base(WM_KEYDOWN, key, lparam);
  if (direction == 0) return result;
  // Only the caret moves, so an end of the selection that now stands inside
  // a pair is the caret: it goes on over the pair's other half.
  const Selection selection = SelectionOf(hwnd_);
  const std::wstring text = Text();
  const bool start_splits = SplitsPair(Units(text), Position(selection.start));
  const bool end_splits = SplitsPair(Units(text), Position(selection.end));
  if (!start_splits && !end_splits) return result;
  const DWORD split = start_splits ? selection.start : selection.end;
  const auto caret = static_cast<DWORD>(OutOfPair(Units(text), Position(split), direction));
  const DWORD anchor = selection.start == selection.end ? caret
                       : start_splits                   ? selection.end
                                                        : selection.start;
  SendMessageW(hwnd_, EM_SETSEL, anchor, static_cast<LPARAM>(caret));
  return result;
}

LRESULT Field::OnMessage(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CHAR:
      // The W procedure receives UTF-16: every non-ASCII unit is rejected by
      // the numeric modes and taken by Normal, as the byte codes were.
      if (!AcceptsTypedChar(spec_.input_mode, static_cast<int>(wparam & 0xFFFFu))) return 0;
      if (wparam == VK_BACK) SelectWholeCharacter(-1);
      break;
    case WM_KEYDOWN:
      return OnKeyDown(wparam, lparam);
    case WM_KILLFOCUS:
      // The rewrite comes before the edit's own processing, which raises the
      // lost-focus notification.
      OnKillFocus();
      break;
    case WM_SETFONT:
      return OnSetFont(wparam, lparam);
    case WM_NCCALCSIZE: {
      const LRESULT result = Base(message, wparam, lparam);
      RECT& client = wparam != 0 ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0]
                                 : *reinterpret_cast<RECT*>(lparam);
      CentreTextLine(client);
      return result;
    }
    case WM_NCPAINT:
      PaintStrips();
      break;
    case WM_NCHITTEST:
      return HitTest(lparam);
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(hwnd_, &client);
      FillRect(reinterpret_cast<HDC>(wparam), &client, background_);
      return 1;
    }
    case WM_COMMAND:
      // Notifications reflected by the main window, and the one a write sends.
      if (reinterpret_cast<HWND>(lparam) == hwnd_) {
        OnNotification(HIWORD(wparam));
        return 0;
      }
      break;
    case WM_GETOBJECT:
      // Screen readers ask here for the field's name, value and states.
      if (!accessible_name_.empty()) {
        LRESULT answer = IsLiveRegion(spec_.control)
                             ? AnswerLiveRegionRequest(hwnd_, accessible_name_, wparam, lparam)
                             : 0;
        if (answer == 0) {
          answer = AnswerGetObject(hwnd_, accessible_name_, IsLiveRegion(spec_.control), wparam,
                                   lparam);
        }
        if (answer != 0) return answer;
      }
      break;
    case WM_NCDESTROY: {
      if (IsLiveRegion(spec_.control)) ForgetLiveRegion(hwnd_);
      const WNDPROC base = base_;
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
      SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
      HWND hwnd = hwnd_;
      hwnd_ = nullptr;
      return CallWindowProcW(base, hwnd, message, wparam, lparam);
    }
    default:
      break;
  }
  return Base(message, wparam, lparam);
}

void Field::OnKillFocus() {
  DWORD selection_start = 0;
  SendMessageW(hwnd_, EM_GETSEL, reinterpret_cast<WPARAM>(&selection_start), 0);
  const auto rewrite = FocusLossRewrite(spec_.input_mode, GbkFromWide(Text()),
                                        static_cast<int>(selection_start));
  if (!rewrite) return;
  // Through the platform's own text replacement: it raises content changed.
  const std::wstring text = WideFromGbk(rewrite->text);
  SetWindowTextW(hwnd_, text.c_str());
  const auto caret = static_cast<WPARAM>(rewrite->caret);
  SendMessageW(hwnd_, EM_SETSEL, caret, static_cast<LPARAM>(caret));
  SendMessageW(hwnd_, EM_SCROLLCARET, 0, 0);
}

LRESULT Field::OnSetFont(WPARAM wparam, LPARAM lparam) {
  const LRESULT result = Base(WM_SETFONT, wparam, lparam);
  HFONT font = reinterpret_cast<HFONT>(wparam);
  // A font given without a redraw is part of a larger relayout, whose owner
  // repaints once at its end: nothing is drawn here in the meantime.
  const UINT quiet = LOWORD(lparam) == 0 ? SWP_NOREDRAW : 0;
  if (font != nullptr && (GetWindowLongPtrW(hwnd_, GWL_STYLE) & ES_MULTILINE) == 0) {
    // A single-line field must be tall enough for a CJK glyph and its edges,
    // both at the DPI it is laid out for.
    const int minimum = TextHeight(font, L"\u5434", 1) + 2 * EdgeHeightAt(dpi_);
    RECT outer{};
    GetWindowRect(hwnd_, &outer);
    if (outer.bottom - outer.top < minimum) {
      SetWindowPos(hwnd_, nullptr, 0, 0, outer.right - outer.left, minimum,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | quiet);
    }
  }
  // The text line's place depends on the font: lay the frame out again.
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | quiet);
  return result;
}

void Field::CentreTextLine(RECT& client) const {
  HFONT font = FontOf(hwnd_);
  if (font == nullptr) return;
  const int line = TextHeight(font, L"W", 1);
  const int space = client.bottom - client.top;
  if (line <= 0 || space <= line) return;
  client.top += (space - line) / 2;
  client.bottom = client.top + line;
}

void Field::PaintStrips() {
  HDC dc = GetWindowDC(hwnd_);
  if (dc == nullptr) return;
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  RECT client{};
  GetClientRect(hwnd_, &client);
  MapWindowPoints(hwnd_, nullptr, reinterpret_cast<POINT*>(&client), 2);
  OffsetRect(&client, -outer.left, -outer.top);
  OffsetRect(&outer, -outer.left, -outer.top);
  ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  FillRect(dc, &outer, background_);
  ReleaseDC(hwnd_, dc);
}

LRESULT Field::HitTest(LPARAM lparam) {
  const LRESULT result = Base(WM_NCHITTEST, 0, lparam);
  POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  RECT outer{};
  GetWindowRect(hwnd_, &outer);
  if (!PtInRect(&outer, point)) return result;
  RECT client{};
  GetClientRect(hwnd_, &client);
  ScreenToClient(hwnd_, &point);
  // Inside the box but off the text line: a press there is a press on the
  // border, which neither focuses the field nor empties it.
  if (!PtInRect(&client, point)) return HTBORDER;
  return result;
}

void Field::OnNotification(WORD code) {
  switch (code) {
    case EN_CHANGE:
      if (!writing_) notify_(spec_.control, Event::ContentChanged);
      break;
    case EN_SETFOCUS:
      notify_(spec_.control, Event::GotFocus);
      break;
    case EN_KILLFOCUS:
      notify_(spec_.control, Event::LostFocus);
      break;
    default:
      break;
  }
}

}  // namespace quvenda::win32
