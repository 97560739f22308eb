#pragma once
// The form names (编辑框1 … 标签1) as text, for the page: its DOM ids. Each
// is the spelling of its Control enumerator, taken by the preprocessor, so a
// name cannot part from the enumeration, and the rows are checked to be in
// the control table's order.

#include <array>
#include <cstddef>
#include <string_view>

#include "app/controls.h"

namespace quvenda::web {

struct FormName {
  Control control;
  std::string_view name;  // UTF-8
};

#define QUVENDA_FORM_NAME(enumerator) FormName{Control::enumerator, #enumerator}
inline constexpr std::array<FormName, kControlCount> kFormNames{{
    QUVENDA_FORM_NAME(编辑框1), QUVENDA_FORM_NAME(编辑框2), QUVENDA_FORM_NAME(编辑框3),
    QUVENDA_FORM_NAME(计算按钮), QUVENDA_FORM_NAME(标签2),  QUVENDA_FORM_NAME(标签3),
    QUVENDA_FORM_NAME(标签4),   QUVENDA_FORM_NAME(标签5),  QUVENDA_FORM_NAME(编辑框4),
    QUVENDA_FORM_NAME(清除按钮), QUVENDA_FORM_NAME(标签1),
}};
#undef QUVENDA_FORM_NAME

constexpr bool InTableOrder() {
  for (std::size_t i = 0; i < kFormNames.size(); ++i) {
    if (kFormNames[i].control != kControls[i].control) return false;
  }
  return true;
}
static_assert(InTableOrder(), "kFormNames must list the controls in the control table's order");

constexpr std::string_view FormNameOf(Control control) {
  return kFormNames[static_cast<std::size_t>(control)].name;
}

}  // namespace quvenda::web
