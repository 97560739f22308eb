// The field on real EDIT controls, in this process: what the event layer is
// told and in which order, which typed characters go in, and the minimum
// height. Needs a display (with_display.sh gives it one).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/controls.h"
#include "shells/win32/field.h"
#include "shells/win32/win.h"
#include "tests/win32/default_font.h"

namespace quvenda::win32 {
namespace {

// The parent does what the main window does for its fields: it reflects
// their notifications back to them.
LRESULT CALLBACK ParentProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // A control's WM_COMMAND carries that control's handle in lparam, while menu and accelerator
  // commands carry 0 and go to the default procedure. Sending the same message on to the edit
  // makes each field's notifications arrive at the edit window itself, as they do in the main
  // window.
  if (message == WM_COMMAND && lparam != 0) {
    return SendMessageW(reinterpret_cast<HWND>(lparam), WM_COMMAND, wparam, lparam);
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

// One callback from a field, recorded as it happens. The text is read inside the callback, so a
// test can tell whether the rewrite came before or after the event. The defaulted == compares both
// the event and the text.
struct Notice {
  Event event;
  std::wstring text;  // the field's text when it was raised
  friend bool operator==(const Notice&, const Notice&) = default;
};

// Builds the failure message, giving only the length of each text so that wide text need not be
// narrowed. For example, {ContentChanged, L"abc"} gives "changed(3 chars) ".
std::string Describe(const std::vector<Notice>& notices) {
  std::string out;
  for (const auto& notice : notices) {
    out += notice.event == Event::ContentChanged ? "changed" :
           notice.event == Event::LostFocus      ? "lost"    :
           notice.event == Event::GotFocus       ? "got"     : "other";
    out += '(';
    out += std::to_string(notice.text.size());
    out += " chars) ";
  }
  return out;
}

class FieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = &ParentProcedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"QuvendaFieldTestParent";
    // The result is ignored. From the second test on, registering fails because the class already
    // exists, but the class stays usable for the rest of the process.
    RegisterClassW(&window_class);
    parent_ = CreateWindowExW(0, window_class.lpszClassName, L"field test",
                              WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 380, 250, nullptr,
                              nullptr, window_class.hInstance, nullptr);
    ASSERT_NE(parent_, nullptr) << "no display?";
  }
  void TearDown() override {
    // The Field objects are released while their edit windows still exist. Destroying the parent
    // then destroys every child edit.
    fields_.clear();
    if (parent_ != nullptr) DestroyWindow(parent_);
  }

  // A field of the row's settings, at the row's place but `height` high.
  Field& Make(Control control, int height = -1) {
    const ControlSettings& settings = SettingsOf(control);
    // A negative height, which is the default, keeps the row's own height. The font is only sent
    // after the Field exists, and the height test relies on the Field seeing it being applied.
    HWND edit = CreateWindowExW(Field::kExStyle, L"EDIT", L"", Field::Style(settings) | WS_VISIBLE,
                                settings.left, settings.top, settings.width,
                                height < 0 ? settings.height : height, parent_, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    EXPECT_NE(edit, nullptr);
    // Each field is held by unique_ptr, so the returned reference stays valid when the vector
    // grows over later calls to Make.
    fields_.push_back(std::make_unique<Field>(edit, settings, [this, edit](Control, Event event) {
      notices_.push_back({event, Text(edit)});
    }));
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
    return *fields_.back();
  }

  static std::wstring Text(HWND edit) {
    // The extra character leaves room for the terminator that GetWindowTextW writes. The string is
    // then cut to the count it returns, so an empty edit gives an empty string.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(edit, text.data(),
                                                        static_cast<int>(text.size()))));
    return text;
  }
  static DWORD Selection(HWND edit) {
    // The start is in the low word and the end in the high word, so 0 means the caret is at 0 with
    // nothing selected.
    return static_cast<DWORD>(SendMessageW(edit, EM_GETSEL, 0, 0));
  }

  HWND parent_ = nullptr;
  std::vector<std::unique_ptr<Field>> fields_;
  std::vector<Notice> notices_;
};

TEST_F(FieldTest, EveryWriteRaisesOneContentChangedAfterTheTextIsIn) {
  Field& field = Make(Control::TopUp);
  SetFocus(field.hwnd());
  // Text is typed first so that the first write replaces something. The repeated "abc" and ""
  // entries check that writing unchanged text still raises exactly one notice.
  SendMessageW(field.hwnd(), EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"12345"));
  const std::wstring writes[] = {L"abc", L"abc", L"", L"", L"0.8333333333333"};
  for (const auto& text : writes) {
    notices_.clear();
    field.Write(text);
    const std::vector<Notice> expected{{Event::ContentChanged, text}};
    EXPECT_EQ(notices_, expected) << "writing \"" << text.c_str() << "\": " << Describe(notices_);
    EXPECT_EQ(Text(field.hwnd()), text);
    EXPECT_EQ(Selection(field.hwnd()), 0u) << "caret at 0, nothing selected";
    EXPECT_EQ(GetFocus(), field.hwnd()) << "a write does not move the focus";
  }
}

TEST_F(FieldTest, TheRateIsRewrittenBeforeItsLostFocusIsRaised) {
  struct Row {
    const wchar_t* typed;
    int caret;  // where the caret stands when the focus goes
    const wchar_t* after;
    DWORD selection_after;  // MAKELONG(start, end)
    bool rewritten;
  };
  // In the first row the caret stood at 5 in "0.500". It becomes 3, the length of "0.5".
  const Row rows[] = {
      {L"0.500", 5, L"0.5", MAKELONG(3, 3), true},  // clamped to the new end
      {L"0.500", 1, L"0.5", MAKELONG(1, 1), true},
      {L"0.50", 0, L"0.5", MAKELONG(0, 0), true},
      {L"-0", 2, L"", MAKELONG(0, 0), true},
      {L"12abc", 5, L"12", MAKELONG(2, 2), true},
      {L"0.5", 2, L"0.5", MAKELONG(2, 2), false},  // left alone, caret included
      {L"", 0, L"", MAKELONG(0, 0), false},
  };
  Field& rate = Make(Control::Rate);
  Field& other = Make(Control::TopUp);
  for (const auto& row : rows) {
    SetFocus(rate.hwnd());
    SetWindowTextW(rate.hwnd(), row.typed);
    // Giving the same start and end places the caret at row.caret with nothing selected.
    SendMessageW(rate.hwnd(), EM_SETSEL, static_cast<WPARAM>(row.caret), row.caret);
    notices_.clear();
    SetFocus(other.hwnd());
    std::vector<Notice> expected;
    if (row.rewritten) expected.push_back({Event::ContentChanged, row.after});
    expected.push_back({Event::LostFocus, row.after});
    // This notice comes from the TopUp field taking the focus, and that field is empty.
    expected.push_back({Event::GotFocus, L""});
    EXPECT_EQ(notices_, expected) << "\"" << row.typed << "\": " << Describe(notices_);
    EXPECT_EQ(Text(rate.hwnd()), row.after);
    EXPECT_EQ(Selection(rate.hwnd()), row.selection_after)
        << row.typed;
  }
}

TEST_F(FieldTest, OnlyTheRateRewritesItsText) {
  Field& top_up = Make(Control::TopUp);
  Field& result = Make(Control::Result);
  for (Field* field : {&top_up, &result}) {
    SetFocus(field->hwnd());
    SetWindowTextW(field->hwnd(), L"0.50");
    notices_.clear();
    // The focus goes to the parent rather than to another field, so the only notice expected is
    // the LostFocus, which carries the unchanged text.
    SetFocus(parent_);
    EXPECT_EQ(Text(field->hwnd()), L"0.50");
    const std::vector<Notice> expected{{Event::LostFocus, L"0.50"}};
    EXPECT_EQ(notices_, expected) << Describe(notices_);
  }
}

TEST_F(FieldTest, TypedCharactersPassTheFilterOfTheFieldsMode) {
  struct Row {
    Control field;
    wchar_t typed;
    bool taken;
  };
  const Row rows[] = {
      {Control::TopUp, L'5', true},     {Control::TopUp, L'-', true},
      {Control::TopUp, L'.', false},    {Control::TopUp, L'a', false},
      {Control::TopUp, L' ', false},    {Control::TopUp, L'+', false},
      {Control::TopUp, L'\u5434', false}, {Control::TopUp, L'\uFF11', false},
      {Control::Rate, L'.', true},     {Control::Rate, L'e', false},
      {Control::Rate, L'\u00B7', false}, {Control::Result, L'a', true},
      {Control::Result, L'\u5434', true},  {Control::Result, L'+', true},
  };
  for (const auto& row : rows) {
    // Each row gets a fresh, empty field, so characters from earlier rows do not pile up. The
    // earlier fields live on in fields_ until TearDown.
    Field& field = Make(row.field);
    SetFocus(field.hwnd());
    // An lparam of 1 is a repeat count of one, the same as a single key press.
    SendMessageW(field.hwnd(), WM_CHAR, row.typed, 1);
    const std::wstring expected = row.taken ? std::wstring(1, row.typed) : std::wstring();
    EXPECT_EQ(Text(field.hwnd()), expected)
        << SettingsOf(row.field).role << ", character " << static_cast<int>(row.typed);
  }
}

TEST_F(FieldTest, ALowFieldIsMadeTallEnoughForTheFontWhenItIsApplied) {
  const SIZE glyph = DefaultFontExtent(L"\u5434", 1);
  // The minimum height is one line of a CJK glyph in the default font plus an edge above and
  // below. ASSERT_GT keeps the 6 case strictly below the minimum.
  const int minimum = glyph.cy + 2 * GetSystemMetrics(SM_CYEDGE);
  ASSERT_GT(minimum, 8);
  // Heights 6 and minimum-1 must grow to the minimum, while minimum, 20 and 40 stay as they are.
  for (int height : {6, minimum - 1, minimum, 20, 40}) {
    const Field& field = Make(Control::Bonus, height);
    RECT rect{};
    GetWindowRect(field.hwnd(), &rect);
    // The rect is mapped from screen coordinates into the parent's client area, where
    // settings.left and settings.top are given.
    MapWindowPoints(nullptr, parent_, reinterpret_cast<POINT*>(&rect), 2);
    const ControlSettings& settings = SettingsOf(Control::Bonus);
    EXPECT_EQ(rect.bottom - rect.top, std::max(height, minimum)) << "asked for " << height;
    EXPECT_EQ(rect.left, settings.left);
    EXPECT_EQ(rect.top, settings.top);
    EXPECT_EQ(rect.right - rect.left, settings.width);
  }
}

}  // namespace
}  // namespace quvenda::win32
