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

void 编辑框1KeyDown(Form& form, const EventArgs& args) {
  MoveOnAndEmpty(form, args, Control::编辑框2);
}

void 编辑框2KeyDown(Form& form, const EventArgs& args) {
  MoveOnAndEmpty(form, args, Control::编辑框3);
}

void 编辑框3KeyDown(Form& form, const EventArgs& args) {
  if (IsMoveOnKey(args)) form.GiveFocus(Control::计算按钮);
}

void 计算按钮KeyDown(Form& form, const EventArgs& args) {
  if (args.values[0] == kVkReturn) Calculate(form);
}

void 编辑框1LeftButtonDown(Form& form, const EventArgs&) {
  form.WriteContent(Control::编辑框1, "");
}
void 编辑框2LeftButtonDown(Form& form, const EventArgs&) {
  form.WriteContent(Control::编辑框2, "");
}
void 编辑框3LeftButtonDown(Form& form, const EventArgs&) {
  form.WriteContent(Control::编辑框3, "");
}

void 计算按钮Clicked(Form& form, const EventArgs&) {
  Calculate(form);
}

void 清除按钮Clicked(Form& form, const EventArgs&) {
  for (Control field : {Control::编辑框1, Control::编辑框2, Control::编辑框3, Control::编辑框4}) {
    form.WriteContent(field, "");
  }
}

namespace {

// The complete list of the program's bindings; every other event of every
// control, and every event of the main window, has no handler.
constexpr std::array<Binding, 9> kBindingTable{{
    {Control::编辑框1, Event::LeftButtonDown, 编辑框1LeftButtonDown, nullptr},
    {Control::编辑框1, Event::KeyDown, 编辑框1KeyDown, nullptr},
    {Control::编辑框2, Event::LeftButtonDown, 编辑框2LeftButtonDown, nullptr},
    {Control::编辑框2, Event::KeyDown, 编辑框2KeyDown, nullptr},
    {Control::编辑框3, Event::LeftButtonDown, 编辑框3LeftButtonDown, nullptr},
    {Control::编辑框3, Event::KeyDown, 编辑框3KeyDown, nullptr},
    {Control::计算按钮, Event::KeyDown, 计算按钮KeyDown, nullptr},
    {Control::计算按钮, Event::Clicked, 计算按钮Clicked, nullptr},
    {Control::清除按钮, Event::Clicked, 清除按钮Clicked, nullptr},
}};

}  // namespace

constinit const std::span<const Binding> kBindings{kBindingTable};

}  // namespace quvenda
