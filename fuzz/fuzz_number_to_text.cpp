// Any double: NumberToText gives 1 to 20 bytes that read back as the same
// special value, or within the 13-digit rounding of the number.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "calc/effective_rate.h"
#include "calc/numeric_text.h"

namespace {

// Thirteen digits are within half a unit of the 13th digit: 5e-13 of the
// value at most; reading the text back adds up to two units of the double.
constexpr double kRoundTripTolerance = 5e-13 + 4.5e-16;


void Check(double x) {
  const std::string text = quvenda::NumberToText(x);
  if (text.empty() || text.size() > 20) __builtin_trap();
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  if (std::isnan(x)) {
    const char* expected = bits == 0xFFF8000000000000u ? "-1.#IND"
                           : std::signbit(x)           ? "-1.#QNAN"
                                                       : "1.#QNAN";
    if (text != expected) __builtin_trap();
    return;
  }
  if (std::isinf(x)) {
    if (text != (x > 0 ? "1.#INF" : "-1.#INF")) __builtin_trap();
    return;
  }
  for (char c : text) {
    if (!(c == '-' || c == '+' || c == '.' || c == 'e' || (c >= '0' && c <= '9'))) __builtin_trap();
  }
  const double back = quvenda::TextToNumber(text);
  if (x == 0.0) {
    if (text != "0") __builtin_trap();
  } else if (!(std::fabs(back - x) <= std::fabs(x) * kRoundTripTolerance)) {
    // Near the top of the range the rounded text may read as infinity.
    if (!(std::isinf(back) && std::fabs(x) > 1.7976931348623e308)) __builtin_trap();
  }
  // The text is already what it shows: formatting it again changes nothing.
  if (quvenda::NumberToText(back) != text) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Three doubles: each is formatted, and so is their effective rate.
  double v[3] = {0, 0, 0};
  std::memcpy(v, data, size < sizeof v ? size : sizeof v);
  for (double x : v) Check(x);
  Check(quvenda::EffectiveRate(v[0], v[1], v[2]));
  return 0;
}
