// libFuzzer target for the focus-loss rewrite. The first byte picks the
// field's input mode (any value of the setting, 0 to 11), the rest is the
// field's text. Besides surviving every input, the rewrite must be settled:
// a rewritten number rewrites to itself (deep in the subnormals after at most
// one more step), and a field never ends up showing 0.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "calc/numeric_text.h"
#include "entry/field.h"
#include "entry/input_mode.h"

namespace {

bool IsSpecialText(std::string_view text) {
  return text == "1.#INF" || text == "-1.#INF" || text == "-1.#IND" || text == "1.#QNAN" ||
         text == "-1.#QNAN";
}

void Check(bool property) {
  if (!property) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto mode = static_cast<quvenda::InputMode>(data[0] % 12);
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  const std::optional<std::string> result = quvenda::NormaliseOnFocusLoss(mode, text);
  if (mode != quvenda::InputMode::DoubleNumber) {
    Check(!result.has_value());
    return 0;
  }
  if (result) {
    Check(*result != "0");
    Check(*result != text);  // "nothing" stands for "unchanged"
    // The rate field never takes on the text of an infinity or a NaN: those
    // read back as 1 or -1, so they could not be settled.
    Check(!IsSpecialText(*result));
    const std::optional<std::string> again = quvenda::NormaliseOnFocusLoss(mode, *result);
    if (again) {
      // Only deep in the subnormals, where a double holds fewer than 13
      // digits, can a power of ten read as the double just below it; one
      // more rewrite then shows that same number, and that text stays.
      const double number = quvenda::ReadLeadingNumber(*result);
      Check(std::fabs(number) < std::numeric_limits<double>::min());
      Check(std::bit_cast<std::uint64_t>(quvenda::ReadLeadingNumber(*again)) ==
            std::bit_cast<std::uint64_t>(number));
      Check(!quvenda::NormaliseOnFocusLoss(mode, *again).has_value());
    }
  }

  // The widget's rewrite agrees with the pure one and keeps the caret inside
  // the new text, wherever the selection began.
  const int selection_start = static_cast<int>(size) - 8;
  const std::optional<quvenda::FieldRewrite> rewrite =
      quvenda::FocusLossRewrite(mode, text, selection_start);
  Check(rewrite.has_value() == result.has_value());
  if (rewrite) {
    Check(rewrite->text == *result);
    Check(rewrite->caret >= 0 && rewrite->caret <= static_cast<int>(rewrite->text.size()));
  }
  return 0;
}
