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
    case WM_KEYUP: return InputKind::KeyUp;
    case WM_SYSKEYUP: return InputKind::SysKeyUp;
    case WM_CHAR: return InputKind::Char;
    case WM_SYSCHAR: return InputKind::SysChar;
    case WM_DEADCHAR: return InputKind::DeadChar;
    case WM_SYSDEADCHAR: return InputKind::SysDeadChar;
    case WM_LBUTTONDOWN: return InputKind::LeftButtonDown;
    case WM_LBUTTONUP: return InputKind::LeftButtonUp;
    case WM_LBUTTONDBLCLK: return InputKind::LeftButtonDoubleClick;
    case WM_RBUTTONDOWN: return InputKind::RightButtonDown;
    case WM_RBUTTONUP: return InputKind::RightButtonUp;
    case WM_MOUSEMOVE: return InputKind::MouseMove;
    case WM_MOUSEWHEEL: return InputKind::Wheel;
    default: return InputKind::Other;
  }
}

InputMessage ToInputMessage(UINT message, WPARAM wparam, LPARAM lparam, Addressee addressee,
                            Control control, HeldModifiers held) {
  InputMessage input;
  input.kind = InputKindOf(message);
  input.addressee = addressee;
  input.control = control;
  const auto low_word = static_cast<int>(static_cast<unsigned>(lparam) & 0xFFFFu);
  const auto high_word = static_cast<int>((static_cast<unsigned>(lparam) >> 16) & 0xFFFFu);
  switch (input.kind) {
    case InputKind::KeyDown:
    case InputKind::SysKeyDown:
    case InputKind::KeyUp:
    case InputKind::SysKeyUp: {
      const int virtual_key = static_cast<int>(wparam & 0xFFu);
      input.key_code = FoldKeyCode(virtual_key);
      input.modifiers = ModifierState(held.ctrl, held.shift, held.alt, virtual_key);
      break;
    }
    case InputKind::Char:
    case InputKind::SysChar:
    case InputKind::DeadChar:
    case InputKind::SysDeadChar:
      input.key_code = static_cast<int>(wparam & 0xFFFFu);
      break;
    case InputKind::LeftButtonDown:
    case InputKind::LeftButtonUp:
    case InputKind::LeftButtonDoubleClick:
    case InputKind::RightButtonDown:
    case InputKind::RightButtonUp:
    case InputKind::MouseMove:
      input.x = low_word;
      input.y = high_word;
      input.modifiers = ModifierState(held.ctrl, held.shift, held.alt, 0);
      break;
    case InputKind::Wheel:
      // The wheel message carries the screen position; only the distance and
      // the modifiers matter to the layer.
      input.wheel_delta = static_cast<short>(static_cast<unsigned short>((wparam >> 16) & 0xFFFFu));
      input.modifiers = ModifierState(held.ctrl, held.shift, held.alt, 0);
      break;
    case InputKind::Other:
      break;
  }
  return input;
}

}  // namespace quvenda::win32
