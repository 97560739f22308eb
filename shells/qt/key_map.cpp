/*
 * Turns a Qt key and its modifiers into the entry layer's KeyInput. VirtualKey picks the Windows
 * code in a fixed order: the keypad table when Qt marks the key as a keypad key, then letters and
 * digits, which keep Qt's value, then the function-key range, then a switch of named and
 * punctuation keys. TranslateKey folds that code, sums the modifiers and decides whether Windows
 * would treat it as a system key.
 */
#include "shells/qt/key_map.h"

#include "entry/keys.h"

namespace quvenda {
namespace {

constexpr int kVkF1 = 112;
constexpr int kVkF10 = 121;

int KeypadKey(int qt_key) {
  // Keypad digits count up from 96, so keypad 7 with NumLock on gives 96 + 7 = 103.
  if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return 96 + (qt_key - Qt::Key_0);
  switch (qt_key) {
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Minus: return 109;
    case Qt::Key_Period:
    case Qt::Key_Comma:  // the decimal key of layouts with a decimal comma
      return 110;
    case Qt::Key_Slash: return 111;
    default: return 0;  // the rest are the same keys as off the keypad
  }
}

int VirtualKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  if (modifiers.testFlag(Qt::KeypadModifier)) {
    // A keypad key this table does not know returns 0 and falls through, so a NumLock-off keypad
    // key that Qt reports as Down maps as the ordinary Down key.
    if (int vk = KeypadKey(qt_key)) return vk;
  }
  if ((qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) || (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9))
    return qt_key;  // Qt and Windows share the ASCII codes here
  // Qt numbers F1 to F24 in a row, so an offset from F1 is enough: F5 gives 112 + 4 = 116, and F10
  // lands exactly on kVkF10.
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return kVkF1 + (qt_key - Qt::Key_F1);
  switch (qt_key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return kVkTab;
    case Qt::Key_Clear: return 12;  // keypad 5 with NumLock off
    case Qt::Key_Return:
    case Qt::Key_Enter: return kVkReturn;
    case Qt::Key_Shift: return kVkShift;
    case Qt::Key_Control: return kVkControl;
    case Qt::Key_Alt: return kVkMenu;
    case Qt::Key_AltGr: return kVkRMenu;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return kVkEscape;
    case Qt::Key_Space: return kVkSpace;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return kVkDown;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Help: return 47;
    case Qt::Key_Meta: return 91;  // the Windows key
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // The main punctuation keys, unshifted and shifted (US positions).
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    // Only keys off the keypad reach this case. A keypad asterisk has already returned 106 above,
    // just as keypad plus, minus and comma return before their punctuation cases here.
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 186;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 187;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 188;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 189;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 190;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 191;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 222;
    default: return 0;
  }
}

}  // namespace

KeyInput TranslateKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  const int vk = VirtualKey(qt_key, modifiers);
  const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
  // Qt reports Shift+Tab as Backtab, on some platforms without the Shift bit.
  const bool shift = modifiers.testFlag(Qt::ShiftModifier) || qt_key == Qt::Key_Backtab;
  const bool alt = modifiers.testFlag(Qt::AltModifier);
  // The code is passed to ModifierState so that the key's own modifier bit can be left out. With
  // Ctrl held, Alt no longer makes the key a system key, while F10 is a system key even without
  // Alt.
  return KeyInput{FoldKeyCode(vk), ModifierState(ctrl, shift, alt, vk),
                  (alt && !ctrl) || vk == kVkF10};
}

}  // namespace quvenda
