#include "calc/effective_rate.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "calc/extended_rounding.h"

namespace quvenda {
namespace {

using detail::ExtendedAdd;
using detail::ExtendedDivide;

constexpr std::uint64_t kSignBit = 0x8000000000000000u;
constexpr std::uint64_t kFractionMask = 0x000FFFFFFFFFFFFFu;
constexpr std::uint64_t kImplicitBit = 0x0010000000000000u;

std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// The spacing of the doubles just below |x| (x finite, non-zero). At a power
// of two it is half the spacing above, which only makes the check below more
// careful.
double SpacingBelow(double x) {
  const std::uint64_t magnitude = Bits(x) & ~kSignBit;
  return std::bit_cast<double>(magnitude) - std::bit_cast<double>(magnitude - 1);
}

// Rounding first to 64 bits and then to 53 can differ from rounding once only
// when the exact result lies within a 64-bit rounding step of a point halfway
// between two doubles, that is when the error of the once-rounded result is
// close to half a spacing. `error` need not be exact: the margin covers it.
bool NearHalfway(double rounded, double error) {
  return std::fabs(error) * 2.0 >= SpacingBelow(rounded) * (1.0 - 1.0 / 512.0);
}

bool Moderate(double x) {
  const double m = std::fabs(x);
  return m >= 0x1p-900 && m <= 0x1p900;
}

// The rounding error of a + b, exactly (Knuth's two-sum; no overflow here).
double SumError(double a, double b, double sum) {
  const double b_part = sum - a;
  return (a - (sum - b_part)) + (b - b_part);
}

// Whether the correctly rounded quotient q of x / y (all three moderate, so
// normal) could round differently through 64 bits. With |x| = X * 2^ex and
// likewise for y and q (X, Y, Q the 53-bit significands), the exact
// remainder |x| - |q| * |y| is R * 2^(eq + ey) with R = X * 2^k - Q * Y, and
// k = ex - eq - ey is 51, 52 or 53. As q is off by at most half a spacing,
// |R| <= Y / 2 < 2^52, so R comes out exactly from 64-bit integer arithmetic
// modulo 2^64, however large its two terms. Integers, not Dekker's product:
// a compiler that fuses a*b+c into one operation (as GCC does unless told
// -ffp-contract=off) would make floating-point error terms inexact, and
// std::fma is a slow or wrong library routine on targets without the
// instruction (MinGW, WebAssembly).
bool QuotientNearHalfway(double x, double y, double q) {
  const std::uint64_t bx = Bits(x) & ~kSignBit, by = Bits(y) & ~kSignBit, bq = Bits(q) & ~kSignBit;
  const int k =
      static_cast<int>(bx >> 52) - static_cast<int>(bq >> 52) - static_cast<int>(by >> 52) + 1075;
  // Never so for a quotient that division gave; keeps the shift defined.
  if (k < 51 || k > 53) return true;
  const std::uint64_t x_significand = (bx & kFractionMask) | kImplicitBit;
  const std::uint64_t y_significand = (by & kFractionMask) | kImplicitBit;
  const std::uint64_t q_significand = (bq & kFractionMask) | kImplicitBit;
  const std::uint64_t r = (x_significand << k) - q_significand * y_significand;
  // |R|, or R's two's complement when it is negative.
  const bool below = (r >> 63) != 0;
  const std::uint64_t magnitude = below ? 0 - r : r;
  // The nearest halfway point is half a spacing of q away, or a quarter just
  // below a power of two, where the spacing halves. Rounding through 64 bits
  // can change the result only within 1/4096 of a spacing of it; everything
  // within 1/1024 goes the exact way (about one quotient in 500).
  const std::uint64_t distance = magnitude << (below && q_significand == kImplicitBit ? 2 : 1);
  return distance >= y_significand - (y_significand >> 9);
}

// Each operation tries the plain double operation first, which is correct
// unless the result is near a halfway point or out of the range where the
// error terms are exact; the rest goes to the exact integer rounding. None of
// the checks multiplies and then adds doubles, so they give the same answer
// whether or not the compiler fuses such pairs.
double Add(double a, double b) {
  if (std::isfinite(a) && std::isfinite(b)) {
    const double sum = a + b;
    if (std::isfinite(sum) && std::fabs(sum) <= 0x1p1000) {
      const double error = SumError(a, b, sum);
      if (error == 0.0 || !NearHalfway(sum, error)) return sum;
    }
  }
  return ExtendedAdd(a, b);
}

double Divide(double x, double y) {
  if (Moderate(x) && Moderate(y)) {
    const double q = x / y;
    if (Moderate(q) && !QuotientNearHalfway(x, y, q)) return q;
  }
  return ExtendedDivide(x, y);
}

}  // namespace

double EffectiveRate(double a, double b, double c) {
  const double s = Add(a, b);
  const double q = Divide(s, c);
  return Divide(a, q);
}

}  // namespace quvenda
