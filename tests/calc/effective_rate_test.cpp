#include "calc/effective_rate.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "calc/extended_rounding.h"
#include "calc/numeric_text.h"
#include "exact.h"
#include "test_support.h"

namespace quvenda {
namespace {

using testing::Bits;
using testing::FromBits;
using testing::Hex;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr std::uint64_t kDefaultNaN = 0xFFF8000000000000u;

// ---------------------------------------------------------------------------
// The exact reference: each operation's exact result rounded to 64 bits and
// then to a double, with the special values handled as the x87 unit does.

double ReferenceAdd(double a, double b) {
  if (std::isnan(a) || std::isnan(b) || std::isinf(a) || std::isinf(b)) {
    return detail::ExtendedAdd(a, b);  // special values: checked by the tables below
  }
  const exact::Rational sum = exact::Sum(exact::FromDouble(a), exact::FromDouble(b));
  if (sum.num.IsZero()) {
    return (std::signbit(a) && std::signbit(b)) ? -0.0 : 0.0;
  }
  return exact::ToDoubleViaExtended(sum);
}

double ReferenceDivide(double x, double y) {
  if (std::isnan(x) || std::isnan(y) || std::isinf(x) || std::isinf(y) || x == 0.0 || y == 0.0) {
    return detail::ExtendedDivide(x, y);
  }
  return exact::ToDoubleViaExtended(exact::Quotient(exact::FromDouble(x), exact::FromDouble(y)));
}

double ReferenceRate(double a, double b, double c) {
  return ReferenceDivide(a, ReferenceDivide(ReferenceAdd(a, b), c));
}

// ---------------------------------------------------------------------------
// Tables

struct RateCase {
  double a, b, c;
  std::uint64_t expected;
};

TEST(EffectiveRate, GivesTheResultsOfTheWorkedExamples) {
  const double nearest_five_sixths = 0.8333333333333334;
  const std::vector<RateCase> cases = {
      {100, 20, 1, Bits(nearest_five_sixths)},
      {0, 20, 1, Bits(0.0)},
      {0, 20, -1, Bits(-0.0)},  // q negative: the zero is negative
      {0, -20, 1, Bits(-0.0)},
      {0, 0, 1, kDefaultNaN},  // 0 / 0
      {0, 0, 0, kDefaultNaN},  // all fields empty
      {100, 20, 0, Bits(0.0)},  // rate empty: a / inf
      {100, 20, -0.0, Bits(-0.0)},  // a rate of "-0": q is -inf
      {100, -100, 1, Bits(kInf)},  // b = -a: sign of a * c
      {100, -100, -1, Bits(-kInf)},
      {-100, 100, 1, Bits(-kInf)},
      {-100, 100, -1, Bits(kInf)},
      // Plain double arithmetic rounds this one differently.
      {16513, 27101, 0.8446, 0x3fd477460a6dac66u},
  };
  for (const auto& c : cases) {
    const double got = EffectiveRate(c.a, c.b, c.c);
    EXPECT_EQ(Bits(got), c.expected) << "a=" << c.a << " b=" << c.b << " c=" << c.c << ": got "
                                     << Hex(got) << ", expected " << Hex(FromBits(c.expected));
  }
}

TEST(EffectiveRate, TheDoubleRoundingExampleReallyDiffersFromPlainDoubles) {
  // Keeps the example above honest: if plain doubles gave the same bits, it
  // would prove nothing about the 64-bit intermediate rounding.
  volatile double a = 16513, b = 27101, c = 0.8446;
  const double plain = a / ((a + b) / c);
  EXPECT_NE(Bits(plain), 0x3fd477460a6dac66u);
}

// Where a*b+c is fused into one operation (GCC does so on arm64 unless told
// -ffp-contract=off), this case came out one unit in the last place off.
TEST(EffectiveRate, KeepsEveryStepRoundedOnItsOwn) {
  EXPECT_EQ(Bits(EffectiveRate(76483, 15988, 70.06)), Bits(ReferenceRate(76483, 15988, 70.06)));
}

#ifdef QUVENDA_EXPECT_FUSED_MULTIPLY_ADD
// This build is made with the flags that let the compiler fuse a*b+c (the
// library with the same flags as this file): make sure it does, or a pass here
// would say nothing about such builds. (1 + 2^-30)^2 is 1 + 2^-29 + 2^-60;
// rounded first, the sum below is 0.
TEST(EffectiveRate, IsTestedHereInABuildThatFusesMultiplyAdds) {
  volatile double loaded_a = 1 + 0x1p-30, loaded_c = -(1 + 0x1p-29);
  const double a = loaded_a, c = loaded_c;
  EXPECT_EQ(a * a + c, 0x1p-60);
}
#endif

TEST(EffectiveRate, ShowsAsTheResultFieldExpects) {
  EXPECT_EQ(NumberToText(EffectiveRate(100, 20, 1)), "0.8333333333333");
  EXPECT_EQ(NumberToText(EffectiveRate(0, 0, 0)), "-1.#IND");
  EXPECT_EQ(NumberToText(EffectiveRate(100, 20, 0)), "0");
  EXPECT_EQ(NumberToText(EffectiveRate(5, -5, 2)), "1.#INF");
  EXPECT_EQ(NumberToText(EffectiveRate(-5, 5, 2)), "-1.#INF");
}

TEST(EffectiveRate, PassesNaNOperandsThroughMadeQuiet) {
  const double payload = FromBits(0x7FF8000000001234u);
  EXPECT_EQ(Bits(EffectiveRate(payload, 1, 1)), 0x7FF8000000001234u);
  EXPECT_EQ(Bits(EffectiveRate(1, payload, 1)), 0x7FF8000000001234u);
  EXPECT_EQ(Bits(EffectiveRate(1, 1, payload)), 0x7FF8000000001234u);
  EXPECT_EQ(Bits(EffectiveRate(1, 1, FromBits(0x7FF0000000000001u))), 0x7FF8000000000001u);
  EXPECT_EQ(Bits(EffectiveRate(FromBits(kDefaultNaN), 1, 1)), kDefaultNaN);
}

TEST(ExtendedArithmetic, HandlesSpecialOperandsAsTheX87UnitDoes) {
  struct Case {
    double x, y;
    std::uint64_t sum, quotient;
  };
  const double nan_small = FromBits(0x7FF8000000000001u);
  const double nan_large = FromBits(0xFFF8000000000F00u);
  const std::vector<Case> cases = {
      {kInf, -kInf, kDefaultNaN, kDefaultNaN},
      {kInf, kInf, Bits(kInf), kDefaultNaN},
      {-kInf, 5, Bits(-kInf), Bits(-kInf)},
      {5, -kInf, Bits(-kInf), Bits(-0.0)},
      {0.0, 0.0, Bits(0.0), kDefaultNaN},
      {-0.0, -0.0, Bits(-0.0), kDefaultNaN},
      {-0.0, 0.0, Bits(0.0), kDefaultNaN},
      {5, 0.0, Bits(5.0), Bits(kInf)},
      {-5, 0.0, Bits(-5.0), Bits(-kInf)},
      {5, -0.0, Bits(5.0), Bits(-kInf)},
      {0.0, -5, Bits(-5.0), Bits(-0.0)},
      {5, -5, Bits(0.0), Bits(-1.0)},
      {nan_small, nan_large, Bits(nan_large), Bits(nan_large)},  // larger significand wins
      {nan_large, nan_small, Bits(nan_large), Bits(nan_large)},
      {nan_small, kInf, Bits(nan_small), Bits(nan_small)},
      {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(), Bits(kInf), Bits(1.0)},
      {std::numeric_limits<double>::denorm_min(), 4.0, Bits(4.0),
       Bits(0.0)},  // 2^-1076: below half the smallest subnormal
      {std::numeric_limits<double>::denorm_min(), 2.0, Bits(2.0), Bits(0.0)},  // exactly half: to even
      {std::numeric_limits<double>::denorm_min() * 3, 2.0, Bits(2.0),
       0x2u},  // 1.5 units: tie, to even
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Bits(detail::ExtendedAdd(c.x, c.y)), c.sum) << Hex(c.x) << " + " << Hex(c.y);
    EXPECT_EQ(Bits(detail::ExtendedDivide(c.x, c.y)), c.quotient) << Hex(c.x) << " / " << Hex(c.y);
  }
}

// ---------------------------------------------------------------------------
// Random sweeps

// Operands as they come from the fields (amounts, rates) and from anywhere in
// the range, subnormals included.
double RandomOperand(std::mt19937_64& rng) {
  switch (rng() % 6) {
    case 0:
      return static_cast<double>(rng() % 100000);
    case 1:
      return -static_cast<double>(rng() % 100000);
    case 2:
      return static_cast<double>(rng() % 100000) / 10000.0;
    case 3: {
      std::uint64_t b;
      do b = rng(); while ((b & 0x7FF0000000000000u) == 0x7FF0000000000000u);
      return FromBits(b);
    }
    case 4:
      return FromBits(rng() % 0x0020000000000000u);  // subnormals and the lowest normals
    default:
      return TextToNumber(std::to_string(rng() % 100000000) + "e" +
                          std::to_string(static_cast<int>(rng() % 40) - 20));
  }
}

TEST(EffectiveRate, AgreesWithTheExactReference) {
  auto rng = testing::Generator(10);
  const int cases = testing::SweepCases();
  int failures = 0, differs_from_plain = 0;
  for (int i = 0; i < cases && failures < 10; ++i) {
    const double a = RandomOperand(rng), b = RandomOperand(rng), c = RandomOperand(rng);
    const double want = ReferenceRate(a, b, c);
    const double got = EffectiveRate(a, b, c);
    if (Bits(got) != Bits(want)) {
      ++failures;
      ADD_FAILURE() << Hex(a) << " " << Hex(b) << " " << Hex(c) << ": got " << Hex(got)
                    << ", expected " << Hex(want);
    }
    if (Bits(want) != Bits(a / ((a + b) / c))) ++differs_from_plain;
  }
  // The sweep must reach the cases that make the 64-bit step matter.
  EXPECT_GT(differs_from_plain, 0);
}

TEST(ExtendedArithmetic, AgreesWithTheExactReferenceAcrossTheRange) {
  auto rng = testing::Generator(11);
  const int cases = testing::SweepCases();
  int failures = 0;
  for (int i = 0; i < cases && failures < 10; ++i) {
    const double x = RandomOperand(rng), y = RandomOperand(rng);
    const double sum = detail::ExtendedAdd(x, y), quotient = detail::ExtendedDivide(x, y);
    const double want_sum = ReferenceAdd(x, y), want_quotient = ReferenceDivide(x, y);
    if (Bits(sum) != Bits(want_sum) || Bits(quotient) != Bits(want_quotient)) {
      ++failures;
      ADD_FAILURE() << Hex(x) << ", " << Hex(y) << ": sum " << Hex(sum) << " vs " << Hex(want_sum)
                    << ", quotient " << Hex(quotient) << " vs " << Hex(want_quotient);
    }
  }
}

// Halfway cases built on purpose: a sum or quotient whose exact value sits a
// hair off a point halfway between two doubles, where rounding twice and
// rounding once disagree.
TEST(EffectiveRate, AgreesWithTheReferenceNearHalfwayPoints) {
  auto rng = testing::Generator(12);
  const int cases = testing::SweepCases();
  int failures = 0, near_halfway = 0;
  for (int i = 0; i < cases && failures < 10; ++i) {
    // a + b where b is half a unit of a give or take a few units of b: far
    // closer to the halfway point than the 64-bit step.
    const double a = FromBits(0x3FF0000000000000u + (rng() & 0xFFFFFFFFFFFFFu));
    const double half_unit = std::ldexp(1.0, std::ilogb(a) - 53);
    const double b = half_unit + std::ldexp(static_cast<double>(static_cast<int>(rng() % 2049) - 1024),
                                            std::ilogb(a) - 53 - 52);
    const double s = detail::ExtendedAdd(a, b);
    if (Bits(s) != Bits(a + b)) ++near_halfway;
    const double c = RandomOperand(rng);
    const double want = ReferenceRate(a, b, c);
    const double got = EffectiveRate(a, b, c);
    if (Bits(got) != Bits(want)) {
      ++failures;
      ADD_FAILURE() << Hex(a) << " " << Hex(b) << " " << Hex(c) << ": got " << Hex(got)
                    << ", expected " << Hex(want);
    }
  }
  EXPECT_GT(near_halfway, 0);
}

// ---------------------------------------------------------------------------
// The x87 unit itself as a second opinion, and independence from its control
// word.

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && LDBL_MANT_DIG == 64
std::uint16_t ControlWord() {
  std::uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}
void SetControlWord(std::uint16_t cw) { __asm__ volatile("fldcw %0" : : "m"(cw)); }

// Runs with the x87 unit at 64-bit precision, round to nearest, everything
// masked, and restores the caller's control word.
double X87Rate(double a, double b, double c) {
  const std::uint16_t saved = ControlWord();
  SetControlWord(0x037F);
  volatile long double s = static_cast<long double>(a) + static_cast<long double>(b);
  const volatile double s53 = static_cast<double>(s);
  volatile long double q = static_cast<long double>(s53) / static_cast<long double>(c);
  const volatile double q53 = static_cast<double>(q);
  volatile long double r = static_cast<long double>(a) / static_cast<long double>(q53);
  const double r53 = static_cast<double>(r);
  SetControlWord(saved);
  return r53;
}

TEST(EffectiveRate, AgreesWithTheX87Unit) {
  auto rng = testing::Generator(13);
  const int cases = testing::SweepCases();
  int failures = 0;
  for (int i = 0; i < cases && failures < 10; ++i) {
    const double a = RandomOperand(rng), b = RandomOperand(rng), c = RandomOperand(rng);
    const double want = X87Rate(a, b, c);
    const double got = EffectiveRate(a, b, c);
    // NaN results: the x87 unit and the rule agree on the default NaN; the
    // payload of an incoming NaN cannot arise from the fields.
    if (Bits(got) != Bits(want) && !(std::isnan(got) && std::isnan(want))) {
      ++failures;
      ADD_FAILURE() << Hex(a) << " " << Hex(b) << " " << Hex(c) << ": got " << Hex(got)
                    << ", x87 " << Hex(want);
    }
  }
  EXPECT_EQ(Bits(X87Rate(16513, 27101, 0.8446)), 0x3fd477460a6dac66u);
  EXPECT_EQ(Bits(X87Rate(0, 0, 1)), kDefaultNaN);
}

TEST(EffectiveRate, IgnoresTheX87ControlWord) {
  auto rng = testing::Generator(14);
  std::vector<double> inputs;
  for (int i = 0; i < 3000; ++i) inputs.push_back(RandomOperand(rng));
  inputs.insert(inputs.end(), {16513, 27101, 0.8446});
  std::vector<std::uint64_t> expected;
  for (std::size_t i = 0; i + 2 < inputs.size(); i += 3) {
    expected.push_back(Bits(EffectiveRate(inputs[i], inputs[i + 1], inputs[i + 2])));
  }
  const std::uint16_t saved = ControlWord();
  // 24-bit and 53-bit precision and every rounding mode.
  for (std::uint16_t cw : std::vector<std::uint16_t>{0x007F, 0x027F, 0x0C7F, 0x047F, 0x087F, 0x037F}) {
    SetControlWord(cw);
    std::vector<std::uint64_t> got;
    for (std::size_t i = 0; i + 2 < inputs.size(); i += 3) {
      got.push_back(Bits(EffectiveRate(inputs[i], inputs[i + 1], inputs[i + 2])));
    }
    SetControlWord(saved);
    EXPECT_EQ(got, expected) << "control word " << std::hex << cw;
  }
}
#endif

}  // namespace
}  // namespace quvenda
