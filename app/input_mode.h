#pragma once
// A field's input mode as a setting: one column of the control table. What
// each mode takes and how it rewrites its text are entry/input_mode.h's rules;
// the values live here so that the table needs nothing above it.

namespace quvenda {

// The values are the field setting's own small integers; 0 to 11 are valid
// settings, and the three named here are the ones any field uses.
enum class InputMode : int { Normal = 0, IntegerText = 3, DoubleNumber = 10 };

}  // namespace quvenda
