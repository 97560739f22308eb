#pragma once
// Qt key events in the Windows vocabulary the entry layer speaks: virtual-key
// codes as a US keyboard produces them, and the modifier sum.

#include <Qt>

namespace quvenda {

// What a key event carries into the entry layer: the Windows virtual-key code
// folded as the entry layer folds it (0 when Windows has no code for the key),
// and the modifier state 1 Ctrl + 2 Shift + 4 Alt, without the key's own bit.
// The numeric keypad is told apart by Qt::KeypadModifier: with NumLock on its
// digits are 96 to 105 before the folding, with NumLock off they arrive as
// the navigation keys and map as such (keypad 2 is Down, 40). Shifted symbols
// map to the key that makes them on a US layout ("!" is the 1 key), and
// Backtab is the Tab key with Shift.
struct KeyInput {
  int key_code;
  int modifiers;
  bool system;  // Windows would send it as a system key (Alt held, or F10)
};
KeyInput TranslateKey(int qt_key, Qt::KeyboardModifiers modifiers);

}  // namespace quvenda
