#include "entry/input_mode.h"

#include <cmath>

#include "calc/numeric_text.h"

namespace quvenda {

namespace {

bool IsDigit(int code) {
  return code >= '0' && code <= '9';
}

}  // namespace

bool AcceptsTypedChar(InputMode mode, int char_code) {
  // Control characters carry the edit control's own commands (Backspace,
  // Ctrl+C, Ctrl+V, ...); filtering them would break editing, not typing.
  if (char_code >= 0 && char_code < 32) return true;
  switch (mode) {
    case InputMode::IntegerText:
      return char_code == '-' || IsDigit(char_code);
    case InputMode::DoubleNumber:
      return char_code == '-' || char_code == '.' || IsDigit(char_code);
    case InputMode::Normal:
      return true;
  }
  // The setting's other values name modes no field has; they filter nothing.
  return true;
}

std::optional<std::string> NormaliseOnFocusLoss(InputMode mode, std::string_view gbk_text) {
  if (mode != InputMode::DoubleNumber) return std::nullopt;
  // The field reads its own text without folding full-width forms: a
  // full-width digit typed in by paste ends the number instead of counting.
  const double value = ReadLeadingNumber(gbk_text);
  // A number too large for a double stays as typed: its formatted text
  // ("1.#INF") would read back as 1, so the field would show infinity while
  // the calculation used 1, and the next focus loss would turn it into 1.
  if (!std::isfinite(value)) return std::nullopt;
  std::string normal = NumberToText(value);
  // An empty rate field must stay empty, never show a 0 the operator did not
  // mean; "-0" and "0.000" empty the field the same way.
  if (normal == "0") normal.clear();
  if (normal == gbk_text) return std::nullopt;
  return normal;
}

}  // namespace quvenda
