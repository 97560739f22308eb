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
  const Row rows[] = {
      {"", ""},
      {"0.8333333333333", "0.8333333333333"},
      {"充值金额", "\xB3\xE4\xD6\xB5\xBD\xF0\xB6\xEE"},
      {"费率", "\xB7\xD1\xC2\xCA"},
      {"１２", "\xA3\xB1\xA3\xB2"},  // full-width digits
      {"\xE3\x80\x80" "7", "\xA1\xA1" "7"},  // ideographic space
      {"12.50元", "12.50\xD4\xAA"},
  };
  for (const auto& row : rows) {
    const std::wstring wide = WideFromUtf8(row.utf8);
    EXPECT_EQ(GbkFromWide(wide), row.gbk) << row.utf8;
    EXPECT_EQ(WideFromGbk(row.gbk), wide) << row.utf8;
  }
}

TEST(CodePage936, WhatGbkCannotHoldBecomesAQuestionMark) {
  EXPECT_EQ(GbkFromWide(L"1\u0E012"), "1?2");  // a Thai letter
}

TEST(CodePage936, TheConversionDoesNotDependOnTheAnsiCodePage) {
  // A Windows whose ANSI code page is not 936 must still read GBK.
  const std::wstring wide = WideFromGbk("\xBA\xCB\xCB\xE3\xBD\xE1\xB9\xFB");
  EXPECT_EQ(wide, L"\u6838\u7B97\u7ED3\u679C");  // 核算结果
}

struct InputRow {
  const char* what;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
  HeldModifiers held;
  InputKind kind;
  int key_code;
  int modifiers;
  int x, y, wheel;
};

TEST(QueuedInput, TranslatesEveryKindWithItsArguments) {
  const auto pos = [](unsigned x, unsigned y) { return static_cast<LPARAM>((y << 16) | x); };
  const auto wheel = [](int delta) {
    return static_cast<WPARAM>(static_cast<unsigned>(static_cast<unsigned short>(delta)) << 16);
  };
  const InputRow rows[] = {
      {"Enter", WM_KEYDOWN, VK_RETURN, 0, {}, InputKind::KeyDown, 13, 0, 0, 0, 0},
      {"Shift+Enter", WM_KEYDOWN, VK_RETURN, 0, {false, true, false}, InputKind::KeyDown, 13, 2, 0, 0, 0},
      {"keypad 5 folds", WM_KEYDOWN, VK_NUMPAD5, 0, {}, InputKind::KeyDown, 53, 0, 0, 0, 0},
      {"keypad minus folds", WM_KEYDOWN, VK_SUBTRACT, 0, {}, InputKind::KeyDown, 189, 0, 0, 0, 0},
      {"keypad star stays", WM_KEYDOWN, VK_MULTIPLY, 0, {}, InputKind::KeyDown, 106, 0, 0, 0, 0},
      {"Shift itself", WM_KEYDOWN, VK_SHIFT, 0, {true, true, false}, InputKind::KeyDown, 16, 1, 0, 0, 0},
      {"Alt+Down", WM_SYSKEYDOWN, VK_DOWN, 0, {false, false, true}, InputKind::SysKeyDown, 40, 4, 0, 0, 0},
      {"Ctrl+Shift+Tab up", WM_KEYUP, VK_TAB, 0, {true, true, false}, InputKind::KeyUp, 9, 3, 0, 0, 0},
      {"Alt up", WM_SYSKEYUP, VK_MENU, 0, {false, false, true}, InputKind::SysKeyUp, 18, 0, 0, 0, 0},
      {"high bits dropped", WM_KEYDOWN, 0x10D, 0, {}, InputKind::KeyDown, 13, 0, 0, 0, 0},
      {"a character", WM_CHAR, L'5', 0, {}, InputKind::Char, '5', 0, 0, 0, 0},
      {"a Chinese character", WM_CHAR, 0x5434, 0, {}, InputKind::Char, 0x5434, 0, 0, 0, 0},
      {"system character", WM_SYSCHAR, L'x', 0, {}, InputKind::SysChar, 'x', 0, 0, 0, 0},
      {"dead key", WM_DEADCHAR, 0x5E, 0, {}, InputKind::DeadChar, 0x5E, 0, 0, 0, 0},
      {"left press", WM_LBUTTONDOWN, 0, pos(7, 3), {true, false, false}, InputKind::LeftButtonDown, 0, 1, 7, 3, 0},
      {"negative x as unsigned", WM_LBUTTONDOWN, 0, pos(0xFFFF, 5), {}, InputKind::LeftButtonDown, 0, 0, 65535, 5, 0},
      {"left release", WM_LBUTTONUP, 0, pos(1, 2), {}, InputKind::LeftButtonUp, 0, 0, 1, 2, 0},
      {"double click", WM_LBUTTONDBLCLK, 0, pos(4, 4), {}, InputKind::LeftButtonDoubleClick, 0, 0, 4, 4, 0},
      {"right press", WM_RBUTTONDOWN, 0, pos(9, 8), {false, true, true}, InputKind::RightButtonDown, 0, 6, 9, 8, 0},
      {"right release", WM_RBUTTONUP, 0, pos(9, 8), {}, InputKind::RightButtonUp, 0, 0, 9, 8, 0},
      {"move", WM_MOUSEMOVE, 0, pos(30, 12), {}, InputKind::MouseMove, 0, 0, 30, 12, 0},
      {"wheel down", WM_MOUSEWHEEL, wheel(-240), pos(500, 300), {}, InputKind::Wheel, 0, 0, 0, 0, -240},
      {"wheel up", WM_MOUSEWHEEL, wheel(120), 0, {true, false, false}, InputKind::Wheel, 0, 1, 0, 0, 120},
      {"paint is no input", WM_PAINT, 0, 0, {}, InputKind::Other, 0, 0, 0, 0, 0},
      {"timer is no input", WM_TIMER, 1, 0, {}, InputKind::Other, 0, 0, 0, 0, 0},
  };
  for (const auto& row : rows) {
    const InputMessage input = ToInputMessage(row.message, row.wparam, row.lparam,
                                              Addressee::Control, Control::Rate, row.held);
    EXPECT_EQ(input.kind, row.kind) << row.what;
    EXPECT_EQ(input.addressee, Addressee::Control) << row.what;
    EXPECT_EQ(input.control, Control::Rate) << row.what;
    EXPECT_EQ(input.key_code, row.key_code) << row.what;
    EXPECT_EQ(input.modifiers, row.modifiers) << row.what;
    EXPECT_EQ(input.x, row.x) << row.what;
    EXPECT_EQ(input.y, row.y) << row.what;
    EXPECT_EQ(input.wheel_delta, row.wheel) << row.what;
  }
}

}  // namespace
}  // namespace quvenda::win32
