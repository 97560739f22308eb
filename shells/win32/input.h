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

// The kind of input a message number stands for: a key press (a system key
// with Alt), a left-button press; Other for everything else.
InputKind InputKindOf(UINT message);

// Builds the InputMessage for a message addressed to `addressee` (and, for a
// control, to `control`): folded key code and modifier state for a key, the
// modifier state for a press.
InputMessage ToInputMessage(UINT message, WPARAM wparam, Addressee addressee, Control control,
                            HeldModifiers held);

}  // namespace quvenda::win32
