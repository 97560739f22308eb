#include "entry/field.h"

#include <algorithm>

namespace quvenda {

std::optional<FieldRewrite> FocusLossRewrite(InputMode mode, std::string_view gbk_text,
                                             int selection_start) {
  std::optional<std::string> text = NormaliseOnFocusLoss(mode, gbk_text);
  if (!text) return std::nullopt;
  // The rewritten text is plain ASCII, so its length in characters is its
  // length in bytes, whatever unit the widget counts positions in.
  const int length = static_cast<int>(text->size());
  const int caret = std::clamp(selection_start, 0, length);
  return FieldRewrite{std::move(*text), caret};
}

}  // namespace quvenda
