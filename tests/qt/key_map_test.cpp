#include <gtest/gtest.h>

#include "shells/qt/key_map.h"

namespace quvenda {
namespace {

// What the entry layer receives for a Qt key event: the folded key code, the
// modifier sum, and whether Windows would have sent it as a system key.
TEST(TranslateKey, GivesWindowsKeyCodesAndModifiers) {
  constexpr auto None = Qt::NoModifier;
  constexpr auto Pad = Qt::KeypadModifier;
  constexpr auto Shift = Qt::ShiftModifier;
  constexpr auto Ctrl = Qt::ControlModifier;
  constexpr auto Alt = Qt::AltModifier;
  struct Row {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int code, modifiers;
    bool system;
  };
  const Row rows[] = {
      {Qt::Key_A, None, 65, 0, false},
      {Qt::Key_Z, Shift, 90, 2, false},
      {Qt::Key_0, None, 48, 0, false},
      {Qt::Key_9, None, 57, 0, false},
      // Keypad with NumLock on: 96..111 folded onto the main keys.
      {Qt::Key_0, Pad, 48, 0, false},
      {Qt::Key_2, Pad, 50, 0, false},
      {Qt::Key_9, Pad, 57, 0, false},
      {Qt::Key_Minus, Pad, 189, 0, false},
      {Qt::Key_Period, Pad, 190, 0, false},
      {Qt::Key_Comma, Pad, 190, 0, false},
      {Qt::Key_Slash, Pad, 191, 0, false},
      {Qt::Key_Asterisk, Pad, 106, 0, false},
      {Qt::Key_Plus, Pad, 107, 0, false},
      {Qt::Key_Enter, Pad, 13, 0, false},
      // Keypad with NumLock off: the navigation keys.
      {Qt::Key_Down, Pad, 40, 0, false},
      {Qt::Key_Home, Pad, 36, 0, false},
      {Qt::Key_Clear, Pad, 12, 0, false},
      {Qt::Key_Insert, Pad, 45, 0, false},
      {Qt::Key_Delete, Pad, 46, 0, false},
      // Enter, Tab, Esc and friends.
      {Qt::Key_Return, None, 13, 0, false},
      {Qt::Key_Return, Shift, 13, 2, false},
      {Qt::Key_Enter, None, 13, 0, false},
      {Qt::Key_Tab, None, 9, 0, false},
      {Qt::Key_Backtab, Shift, 9, 2, false},
      {Qt::Key_Backtab, None, 9, 2, false},  // Shift+Tab without the Shift bit
      {Qt::Key_Tab, Ctrl, 9, 1, false},
      {Qt::Key_Backtab, Ctrl | Shift, 9, 3, false},
      {Qt::Key_Escape, None, 27, 0, false},
      {Qt::Key_Escape, Shift, 27, 2, false},
      {Qt::Key_Space, None, 32, 0, false},
      {Qt::Key_Backspace, None, 8, 0, false},
      {Qt::Key_Delete, None, 46, 0, false},
      {Qt::Key_Home, None, 36, 0, false},
      {Qt::Key_End, None, 35, 0, false},
      {Qt::Key_Left, None, 37, 0, false},
      {Qt::Key_Up, None, 38, 0, false},
      {Qt::Key_Right, None, 39, 0, false},
      {Qt::Key_Down, None, 40, 0, false},
      {Qt::Key_Down, Ctrl, 40, 1, false},
      {Qt::Key_F1, None, 112, 0, false},
      {Qt::Key_F10, None, 121, 0, true},
      {Qt::Key_F4, Alt, 115, 4, true},
      {Qt::Key_Down, Alt, 40, 4, true},
      {Qt::Key_A, Ctrl | Alt, 65, 5, false},  // AltGr is no system key
      // Main punctuation, unshifted and shifted (US positions).
      {Qt::Key_Minus, None, 189, 0, false},
      {Qt::Key_Underscore, Shift, 189, 2, false},
      {Qt::Key_Period, None, 190, 0, false},
      {Qt::Key_Greater, Shift, 190, 2, false},
      {Qt::Key_Equal, None, 187, 0, false},
      {Qt::Key_Plus, Shift, 187, 2, false},
      {Qt::Key_Comma, None, 188, 0, false},
      {Qt::Key_Slash, None, 191, 0, false},
      {Qt::Key_Question, Shift, 191, 2, false},
      {Qt::Key_Semicolon, None, 186, 0, false},
      {Qt::Key_Colon, Shift, 186, 2, false},
      {Qt::Key_Apostrophe, None, 222, 0, false},
      {Qt::Key_QuoteDbl, Shift, 222, 2, false},
      {Qt::Key_BracketLeft, None, 219, 0, false},
      {Qt::Key_BraceRight, Shift, 221, 2, false},
      {Qt::Key_Backslash, None, 220, 0, false},
      {Qt::Key_QuoteLeft, None, 192, 0, false},
      {Qt::Key_AsciiTilde, Shift, 192, 2, false},
      {Qt::Key_Exclam, Shift, 49, 2, false},
      {Qt::Key_ParenRight, Shift, 48, 2, false},
      {Qt::Key_Asterisk, Shift, 56, 2, false},
      // A modifier key leaves its own bit out.
      {Qt::Key_Shift, Shift, 16, 0, false},
      {Qt::Key_Control, Ctrl | Shift, 17, 2, false},
      {Qt::Key_Alt, Alt, 18, 0, true},  // Windows sends Alt itself as a system key
      // Keys Windows has no code for.
      {Qt::Key_unknown, None, 0, 0, false},
  };
  for (const Row& row : rows) {
    const KeyInput in = TranslateKey(row.key, row.mods);
    EXPECT_EQ(in.key_code, row.code) << "Qt key 0x" << std::hex << row.key;
    EXPECT_EQ(in.modifiers, row.modifiers) << "Qt key 0x" << std::hex << row.key;
    EXPECT_EQ(in.system, row.system) << "Qt key 0x" << std::hex << row.key;
  }
}

}  // namespace
}  // namespace quvenda
