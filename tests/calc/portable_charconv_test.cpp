// fast_float and {fmt}, which calc/numeric_text.cpp reads and writes with
// where the standard library has no floating-point <charconv> (WebAssembly),
// against the standard library's own conversions, where it has them: the
// same double from every decimal text, the same digits for every precision,
// ties included. Built natively only, beside a library that has both.

#define FMT_HEADER_ONLY
#define FMT_STATIC_THOUSANDS_SEPARATOR '\''
#include <fast_float/fast_float.h>
#include <fmt/compile.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "tests/calc/test_support.h"

namespace quvenda {
namespace {

using testing::Bits;
using testing::FromBits;
using testing::Generator;
using testing::Hex;
using testing::SweepCases;

std::string StdScientific(double value, int precision) {
  std::array<char, 1200> buffer;
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::scientific, precision).ptr;
  return std::string(buffer.data(), end);
}

std::string FmtScientific(double value, int precision) {
  std::array<char, 1200> buffer;
  const auto end = fmt::format_to_n(buffer.data(), buffer.size(), FMT_COMPILE("{:.{}e}"), value,
                                    precision).out;
  return std::string(buffer.data(), end);
}

// A positive finite double from random bits: every binade, subnormals included.
double RandomMagnitude(std::mt19937_64& random) {
  for (;;) {
    const double value = FromBits(random() & 0x7FFF'FFFF'FFFF'FFFFu);
    if (std::isfinite(value) && value != 0.0) return value;
  }
}

// The number of significant digits of the exact decimal expansion.
int ExactDigits(double value) {
  const std::string all = StdScientific(value, 1100);
  std::size_t last = all.find('e') - 1;
  while (all[last] == '0') --last;
  return static_cast<int>(last);  // "d." then the digits up to the last non-zero one
}

TEST(PortableCharconv, FmtWritesTheDigitsThatToCharsWrites) {
  auto random = Generator(0xF0F0);
  const int cases = SweepCases() / 10;
  for (int i = 0; i < cases; ++i) {
    const double value = RandomMagnitude(random);
    // The precisions numeric_text.cpp asks for: 19, and up to the whole
    // expansion; and any other.
    for (const int precision : {19, 16, static_cast<int>(random() % 40),
                                static_cast<int>(random() % 800)}) {
      ASSERT_EQ(FmtScientific(value, precision), StdScientific(value, precision))
          << Hex(value) << " with precision " << precision;
    }
  }
}

TEST(PortableCharconv, FmtRoundsExactTiesToEvenAsToCharsDoes) {
  // Every double's expansion ends in 5 (after the point), so cutting off
  // just that last digit is an exact tie between two neighbours.
  auto random = Generator(0x7135);
  const int cases = SweepCases() / 100;
  for (int i = 0; i < cases; ++i) {
    const double value = RandomMagnitude(random);
    const int digits = ExactDigits(value);
    if (digits < 2) continue;
    const int precision = digits - 2;  // one digit fewer than the expansion
    ASSERT_EQ(FmtScientific(value, precision), StdScientific(value, precision))
        << Hex(value) << " with precision " << precision;
  }
  // Ties with few digits: 0.5, 2.5, 1.25, 0.125 ... at every cut.
  for (const double value : {0.5, 1.5, 2.5, 0.125, 1.25, 0.375, 1e23, 9.5, 99.5, 0.0625}) {
    for (int precision = 0; precision < 6; ++precision) {
      EXPECT_EQ(FmtScientific(value, precision), StdScientific(value, precision))
          << value << " with precision " << precision;
    }
  }
}

TEST(PortableCharconv, FastFloatReadsTheDoubleThatFromCharsReads) {
  auto random = Generator(0xFA57);
  const int cases = SweepCases() / 10;
  for (int i = 0; i < cases; ++i) {
    // The canonical texts numeric_text.cpp hands over: digits and an exponent.
    std::string text;
    const int length = 1 + static_cast<int>(random() % (random() % 4 == 0 ? 780 : 25));
    text += static_cast<char>('1' + random() % 9);
    for (int k = 1; k < length; ++k) text += static_cast<char>('0' + random() % 10);
    text += 'e' + std::to_string(static_cast<int>(random() % 700) - 350 - length);
    double expected = 0.0, actual = 0.0;
    const auto standard = std::from_chars(text.data(), text.data() + text.size(), expected);
    fast_float::from_chars(text.data(), text.data() + text.size(), actual);
    if (standard.ec == std::errc::result_out_of_range) {
      // Beyond the range: the caller decides; fast_float gives the infinity
      // or the zero that the caller would choose.
      EXPECT_TRUE(actual == 0.0 || std::isinf(actual)) << text;
      continue;
    }
    ASSERT_EQ(Bits(actual), Bits(expected)) << text;
  }
}

#if LDBL_MANT_DIG >= 64
TEST(PortableCharconv, FastFloatRoundsHalfwayTextsToEven) {
  // The exact decimal expansions of midpoints between neighbouring doubles:
  // the x87 format holds such a midpoint exactly.
  auto random = Generator(0x4A1F);
  const int cases = SweepCases() / 100;
  for (int i = 0; i < cases; ++i) {
    const double low = RandomMagnitude(random);
    const double high = std::nextafter(low, std::numeric_limits<double>::infinity());
    if (!std::isfinite(high)) continue;
    const long double middle =
        (static_cast<long double>(low) + static_cast<long double>(high)) / 2;
    std::array<char, 1300> buffer;
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), middle,
                                   std::chars_format::scientific, 1100);
    double expected = 0.0, actual = 0.0;
    std::from_chars(buffer.data(), end.ptr, expected);
    fast_float::from_chars(buffer.data(), end.ptr, actual);
    ASSERT_EQ(Bits(actual), Bits(expected)) << Hex(low) << " and the next double";
    // Ties go to the neighbour with the even significand.
    ASSERT_EQ(Bits(actual) % 2, 0u) << Hex(low);
  }
}
#endif

}  // namespace
}  // namespace quvenda
