// The window-free parts of the Windows program: the code page 936 boundary
// and the translation of queued messages into the entry layer's input.

#include <gtest/gtest.h>

#include <string>

#include "shells/win32/input.h"
#include "shells/win32/text.h"

namespace quvenda::win32 {
namespace {

TEST(CodePage936, CaptionsReachTheCoreAsGbkBytes) {
  struct Row {
    const char* utf8;
    std::string gbk;
  };
  // The empty row shows that empty input gives empty output both ways, and the decimal row that
  // ASCII passes through byte for byte.
  const Row rows[] = {
      {"", ""},
      {"0.8333333333333", "0.8333333333333"},
      {"充值金额", "\xB3\xE4\xD6\xB5\xBD\xF0\xB6\xEE"},
      {"费率", "\xB7\xD1\xC2\xCA"},
      {"１２", "\xA3\xB1\xA3\xB2"},  // full-width digits
      {"\xE3\x80\x80" "7", "\xA1\xA1" "7"},  // ideographic space
      {"12.50元", "12.50\xD4\xAA"},
  };
  // Each row is checked both ways: the UTF-8 text is widened, must narrow to exactly the expected
  // bytes, and those bytes must widen back to the same wide text, so nothing is lost on the round
  // trip.
  for (const auto& row : rows) {
    const std::wstring wide = WideFromUtf8(row.utf8);
    EXPECT_EQ(GbkFromWide(wide), row.gbk) << row.utf8;
    EXPECT_EQ(WideFromGbk(row.gbk), wide) << row.utf8;
  }
}

// Only the character that cannot be held is replaced, one byte for it, while the digits on each
// side keep their places: three wide characters give three bytes.
TEST(CodePage936, WhatGbkCannotHoldBecomesAQuestionMark) {
  EXPECT_EQ(GbkFromWide(L"1\u0E012"), "1?2");  // a Thai letter
}

TEST(CodePage936, TheConversionDoesNotDependOnTheAnsiCodePage) {
  // A Windows whose ANSI code page is not 936 must still read GBK.
  const std::wstring wide = WideFromGbk("\xBA\xCB\xCB\xE3\xBD\xE1\xB9\xFB");
  EXPECT_EQ(wide, L"\u6838\u7B97\u7ED3\u679C");  // 核算结果
}

// One queued message with the modifiers held as it arrives, and the kind, key code and modifier
// bits the translation must give for it.
struct InputRow {
  const char* what;
  UINT message;
  WPARAM wparam;
  HeldModifiers held;
  InputKind kind;
  // Worked from the rows: keypad 5 gives 53 and keypad minus 189, the codes of the main-row keys,
  // while keypad star keeps 106; 0x10D gives 13, so bits above the low byte are dropped.
  int key_code;
  // For every row expected as Other, this and the key code are 0 whatever was held, as in
  // Ctrl+Shift+Tab up.
  int modifiers;
};

TEST(QueuedInput, TranslatesKeyAndLeftPressesAndNothingElse) {
  const InputRow rows[] = {
      {"Enter", WM_KEYDOWN, VK_RETURN, {}, InputKind::KeyDown, 13, 0},
      {"Shift+Enter", WM_KEYDOWN, VK_RETURN, {false, true, false}, InputKind::KeyDown, 13, 2},
      {"keypad 5 folds", WM_KEYDOWN, VK_NUMPAD5, {}, InputKind::KeyDown, 53, 0},
      {"keypad minus folds", WM_KEYDOWN, VK_SUBTRACT, {}, InputKind::KeyDown, 189, 0},
      {"keypad star stays", WM_KEYDOWN, VK_MULTIPLY, {}, InputKind::KeyDown, 106, 0},
      {"Shift itself", WM_KEYDOWN, VK_SHIFT, {true, true, false}, InputKind::KeyDown, 16, 1},
      {"Alt+Down", WM_SYSKEYDOWN, VK_DOWN, {false, false, true}, InputKind::SysKeyDown, 40, 4},
      {"high bits dropped", WM_KEYDOWN, 0x10D, {}, InputKind::KeyDown, 13, 0},
      {"left press", WM_LBUTTONDOWN, 0, {true, false, false}, InputKind::LeftButtonDown, 0, 1},
      {"left press, Shift+Alt", WM_LBUTTONDOWN, 0, {false, true, true}, InputKind::LeftButtonDown, 0, 6},
      // What the layer does not act on arrives as Other, with nothing in it.
      {"Ctrl+Shift+Tab up", WM_KEYUP, VK_TAB, {true, true, false}, InputKind::Other, 0, 0},
      {"Alt up", WM_SYSKEYUP, VK_MENU, {false, false, true}, InputKind::Other, 0, 0},
      {"a character", WM_CHAR, L'5', {}, InputKind::Other, 0, 0},
      {"system character", WM_SYSCHAR, L'x', {}, InputKind::Other, 0, 0},
      {"dead key", WM_DEADCHAR, 0x5E, {}, InputKind::Other, 0, 0},
      {"left release", WM_LBUTTONUP, 0, {}, InputKind::Other, 0, 0},
      {"double click's second press", WM_LBUTTONDBLCLK, 0, {}, InputKind::Other, 0, 0},
      {"right press", WM_RBUTTONDOWN, 0, {false, true, true}, InputKind::Other, 0, 0},
      {"move", WM_MOUSEMOVE, 0, {}, InputKind::Other, 0, 0},
      {"wheel", WM_MOUSEWHEEL, 0xFF880000u, {true, false, false}, InputKind::Other, 0, 0},
      {"paint", WM_PAINT, 0, {}, InputKind::Other, 0, 0},
  };
  for (const auto& row : rows) {
    // The addressee and control go in fixed, and each row checks they come back unchanged, Other
    // included.
    const InputMessage input =
        ToInputMessage(row.message, row.wparam, Addressee::Control, Control::Rate, row.held);
    EXPECT_EQ(input.kind, row.kind) << row.what;
    EXPECT_EQ(input.addressee, Addressee::Control) << row.what;
    EXPECT_EQ(input.control, Control::Rate) << row.what;
    EXPECT_EQ(input.key_code, row.key_code) << row.what;
    EXPECT_EQ(input.modifiers, row.modifiers) << row.what;
  }
}

}  // namespace
}  // namespace quvenda::win32
