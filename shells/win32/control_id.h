#pragma once
// Child-window identifiers of the controls: the row of the control table plus
// a base, so that a control can be found with GetDlgItem (the test driver
// does so from its own process).

#include "app/controls.h"

namespace quvenda::win32 {

inline constexpr int kFirstControlId = 1000;

constexpr int ControlId(Control control) { return kFirstControlId + static_cast<int>(control); }

}  // namespace quvenda::win32
