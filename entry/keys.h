#pragma once
// Key codes and modifier state in the Windows vocabulary, which both shells
// speak at the entry layer's boundary.

namespace quvenda {

// Windows virtual-key codes the entry layer names.
inline constexpr int kVkTab = 9;
inline constexpr int kVkReturn = 13;
inline constexpr int kVkShift = 16;
inline constexpr int kVkControl = 17;
inline constexpr int kVkMenu = 18;  // Alt
inline constexpr int kVkEscape = 27;
inline constexpr int kVkSpace = 32;
inline constexpr int kVkDown = 40;
inline constexpr int kVkLShift = 160;  // the left/right variants, 160 to 165
inline constexpr int kVkRMenu = 165;

// Bits of the modifier state.
inline constexpr int kModCtrl = 1;
inline constexpr int kModShift = 2;
inline constexpr int kModAlt = 4;

// The key code an event carries: the low 8 bits of the virtual-key code, with
// the numeric keypad folded onto the main keyboard (96..105 to 48..57, 109 to
// 189, 110 to 190, 111 to 191); every other code unchanged.
int FoldKeyCode(int virtual_key);

// 1 Ctrl + 2 Shift + 4 Alt, as held when the message is processed. When the
// key itself is Ctrl, Shift or Alt (either side), its own bit is left out.
int ModifierState(bool ctrl, bool shift, bool alt, int virtual_key);

}  // namespace quvenda
