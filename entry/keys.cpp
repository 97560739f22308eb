#include "entry/keys.h"

namespace quvenda {

int FoldKeyCode(int virtual_key) {
  const int code = virtual_key & 0xFF;
  if (code >= 96 && code <= 105) return code - 96 + '0';  // keypad digits
  switch (code) {
    case 109:
      return 189;  // keypad minus
    case 110:
      return 190;  // keypad point
    case 111:
      return 191;  // keypad slash
    default:
      return code;
  }
}

int ModifierState(bool ctrl, bool shift, bool alt, int virtual_key) {
  const int key = virtual_key & 0xFF;
  // The left/right variants come in pairs: 160/161 Shift, 162/163 Ctrl,
  // 164/165 Alt.
  const bool is_shift = key == kVkShift || key == 160 || key == 161;
  const bool is_ctrl = key == kVkControl || key == 162 || key == 163;
  const bool is_alt = key == kVkMenu || key == 164 || key == kVkRMenu;
  int state = 0;
  if (ctrl && !is_ctrl) state |= kModCtrl;
  if (shift && !is_shift) state |= kModShift;
  if (alt && !is_alt) state |= kModAlt;
  return state;
}

}  // namespace quvenda
