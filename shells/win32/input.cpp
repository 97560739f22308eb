/*
 * Turns a queued window message into the entry layer's InputMessage. ReadHeldModifiers samples
 * Ctrl, Shift and Alt, InputKindOf sorts the message number, and ToInputMessage joins both with
 * the addressee and control; keys and left presses carry modifiers, and only keys carry a key
 * code.
 */
#include "shells/win32/input.h"

#include "entry/keys.h"

namespace quvenda::win32 {

HeldModifiers ReadHeldModifiers() {
  return {GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_MENU) < 0};
}

InputKind InputKindOf(UINT message) {
  switch (message) {
    case WM_KEYDOWN: return InputKind::KeyDown;
    case WM_SYSKEYDOWN: return InputKind::SysKeyDown;
    case WM_LBUTTONDOWN: return InputKind::LeftButtonDown;
    default: return InputKind::Other;  // a double click's second press included
  }
}

InputMessage ToInputMessage(UINT message, WPARAM wparam, Addressee addressee, Control control,
                            HeldModifiers held) {
  InputMessage input;
  input.kind = InputKindOf(message);
  input.addressee = addressee;
  input.control = control;
  switch (input.kind) {
    case InputKind::KeyDown:
    case InputKind::SysKeyDown: {
      // A key message's wparam holds the virtual-key code; only its low byte is kept before
      // folding.
      const int virtual_key = static_cast<int>(wparam & 0xFFu);
      input.key_code = FoldKeyCode(virtual_key);
      input.modifiers = ModifierState(held.ctrl, held.shift, held.alt, virtual_key);
      break;
    }
    case InputKind::LeftButtonDown:
      // A press has no key, so 0 goes where a key's virtual code would.
      input.modifiers = ModifierState(held.ctrl, held.shift, held.alt, 0);
      break;
    case InputKind::Other:
      break;
  }
  return input;
}

}  // namespace quvenda::win32
