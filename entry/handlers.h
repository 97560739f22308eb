#pragma once
// The work flow's handlers, each bound to one (control, event) by kBindings.
// None has a result: the input goes on to the control afterwards.

#include "app/form.h"
#include "entry/events.h"

namespace quvenda {

// Enter (13) or Down (40), whatever the modifiers: on to the next field, which
// is emptied, or from the rate field on to 计算按钮.
void TopUpKeyDown(Form& form, const EventArgs& args);
void BonusKeyDown(Form& form, const EventArgs& args);
void RateKeyDown(Form& form, const EventArgs& args);
// Enter only: calculate; the focus stays on the button.
void CalculateKeyDown(Form& form, const EventArgs& args);
// A press on a field's text line empties it.
void TopUpLeftButtonDown(Form& form, const EventArgs& args);
void BonusLeftButtonDown(Form& form, const EventArgs& args);
void RateLeftButtonDown(Form& form, const EventArgs& args);
void CalculateClicked(Form& form, const EventArgs& args);
// Empties the four fields in order; no focus move, no calculation.
void ClearClicked(Form& form, const EventArgs& args);

}  // namespace quvenda
