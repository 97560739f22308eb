#pragma once
// The work flow's handlers, each bound to one (control, event) by kBindings.
// None has a result: the input goes on to the control afterwards.

#include "app/form.h"
#include "entry/events.h"

namespace quvenda {

// Enter (13) or Down (40), whatever the modifiers: on to the next field, which
// is emptied, or from the rate field on to 计算按钮.
void 编辑框1KeyDown(Form& form, const EventArgs& args);
void 编辑框2KeyDown(Form& form, const EventArgs& args);
void 编辑框3KeyDown(Form& form, const EventArgs& args);
// Enter only: calculate; the focus stays on the button.
void 计算按钮KeyDown(Form& form, const EventArgs& args);
// A press on a field's text line empties it.
void 编辑框1LeftButtonDown(Form& form, const EventArgs& args);
void 编辑框2LeftButtonDown(Form& form, const EventArgs& args);
void 编辑框3LeftButtonDown(Form& form, const EventArgs& args);
void 计算按钮Clicked(Form& form, const EventArgs& args);
// Empties the four fields in order; no focus move, no calculation.
void 清除按钮Clicked(Form& form, const EventArgs& args);

}  // namespace quvenda
