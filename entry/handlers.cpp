#include "entry/handlers.h"

#include <array>

#include "calc/calculate.h"
#include "entry/keys.h"

namespace quvenda {

namespace {

// The modifier state is ignored on purpose: Shift+Enter or Ctrl+Down move on
// just like the plain keys.
bool IsMoveOnKey(const EventArgs& args) {
  const int key = args.values[0];
  return key == kVkReturn || key == kVkDown;
}

// The focus moves first, so the field that is left does its focus-loss work
// before the next one is emptied; the field left behind keeps its text.
void MoveOnAndEmpty(Form& form, const EventArgs& args, Control next) {
  if (!IsMoveOnKey(args)) return;
  form.GiveFocus(next);
  form.WriteContent(next, "");
}

}  // namespace

void TopUpKeyDown(Form& form, const EventArgs& args) {
  MoveOnAndEmpty(form, args, Control::Bonus);
}

void BonusKeyDown(Form& form, const EventArgs& args) {
  MoveOnAndEmpty(form, args, Control::Rate);
}

void RateKeyDown(Form& form, const EventArgs& args) {
  if (IsMoveOnKey(args)) form.GiveFocus(Control::Calculate);
}

void CalculateKeyDown(Form& form, const EventArgs& args) {
  if (args.values[0] == kVkReturn) Calculate(form);
}

void TopUpLeftButtonDown(Form& form, const EventArgs&) {
  form.WriteContent(Control::TopUp, "");
}
void BonusLeftButtonDown(Form& form, const EventArgs&) {
  form.WriteContent(Control::Bonus, "");
}
void RateLeftButtonDown(Form& form, const EventArgs&) {
  form.WriteContent(Control::Rate, "");
}

void CalculateClicked(Form& form, const EventArgs&) {
  Calculate(form);
}

void ClearClicked(Form& form, const EventArgs&) {
  for (Control field : {Control::TopUp, Control::Bonus, Control::Rate, Control::Result}) {
    form.WriteContent(field, "");
  }
}

namespace {

// The complete list of the program's bindings; every other event of every
// control, and every event of the main window, has no handler.
constexpr std::array<Binding, 9> kBindingTable{{
    {Control::TopUp, Event::LeftButtonDown, TopUpLeftButtonDown, nullptr},
    {Control::TopUp, Event::KeyDown, TopUpKeyDown, nullptr},
    {Control::Bonus, Event::LeftButtonDown, BonusLeftButtonDown, nullptr},
    {Control::Bonus, Event::KeyDown, BonusKeyDown, nullptr},
    {Control::Rate, Event::LeftButtonDown, RateLeftButtonDown, nullptr},
    {Control::Rate, Event::KeyDown, RateKeyDown, nullptr},
    {Control::Calculate, Event::KeyDown, CalculateKeyDown, nullptr},
    {Control::Calculate, Event::Clicked, CalculateClicked, nullptr},
    {Control::Clear, Event::Clicked, ClearClicked, nullptr},
}};

}  // namespace

constinit const std::span<const Binding> kBindings{kBindingTable};

}  // namespace quvenda
