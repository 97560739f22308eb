#pragma once
// A field's own rules that the shells' widgets apply, kept here so that both
// shells apply the same ones.

#include <optional>
#include <string>
#include <string_view>

#include "entry/input_mode.h"

namespace quvenda {

// The focus-loss rewrite as the widget performs it: the new text, and where
// the caret goes (the position where the selection began, clamped to the new
// length in characters). Nothing when the field keeps its text.
struct FieldRewrite {
  std::string text;  // GBK; always ASCII in practice
  int caret = 0;
};
std::optional<FieldRewrite> FocusLossRewrite(InputMode mode, std::string_view gbk_text,
                                             int selection_start);

}  // namespace quvenda
