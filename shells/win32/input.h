#pragma once
// Translation of a queued Windows message into the entry layer's vocabulary.
// Kept free of window handles so that it can be checked message by message.

#include "entry/events.h"
#include "shells/win32/win.h"

namespace quvenda::win32 {

struct HeldModifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

// The modifiers as GetKeyState reports them while the message is processed.
HeldModifiers ReadHeldModifiers();

// The kind of input a message number stands for; Other for everything that is
// neither key, character nor mouse input.
InputKind InputKindOf(UINT message);

// Builds the InputMessage for a message addressed to `addressee` (and, for a
// control, to `control`): folded key code and modifier state for keys, the
// character code for characters, the client position as two unsigned 16-bit
// halves for the mouse, the signed wheel distance for the wheel.
InputMessage ToInputMessage(UINT message, WPARAM wparam, LPARAM lparam, Addressee addressee,
                            Control control, HeldModifiers held);

}  // namespace quvenda::win32
