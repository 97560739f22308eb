// Any bytes in a field: TextToNumber must neither crash nor trip a sanitizer,
// and what it reads must survive the trip through the result text.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "calc/numeric_text.h"

// Thirteen digits are within half a unit of the 13th digit: 5e-13 of the
// value at most; reading the text back adds up to two units of the double.
constexpr double kRoundTripTolerance = 5e-13 + 4.5e-16;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double x = quvenda::TextToNumber(text);
  if (std::isnan(x)) __builtin_trap();  // no text spells a NaN

  // Reading without folding sees the same number whenever the text is ASCII.
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii && std::bit_cast<std::uint64_t>(quvenda::ReadLeadingNumber(text)) !=
                   std::bit_cast<std::uint64_t>(x)) {
    __builtin_trap();
  }

  // Shown and read again, the value comes back within the 13-digit rounding;
  // an infinity shows its special text, which reads as no number.
  const std::string shown = quvenda::NumberToText(x);
  const double back = quvenda::TextToNumber(shown);
  if (std::isinf(x)) {
    if (shown != (x > 0 ? "1.#INF" : "-1.#INF")) __builtin_trap();
  } else if (x == 0.0) {
    if (back != 0.0) __builtin_trap();
  } else if (!(std::fabs(back - x) <= std::fabs(x) * kRoundTripTolerance)) {
    // Near the top of the range the rounded text may read as infinity.
    if (!(std::isinf(back) && std::fabs(x) > 1.7976931348623e308)) __builtin_trap();
  }
  return 0;
}
