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

// Veltkamp's split: hi has the upper half of the significand, lo the rest, and
// hi + lo == x exactly.
void Split(double x, double& hi, double& lo) {
  const double t = x * 134217729.0;  // 2^27 + 1
  hi = t - (t - x);
  lo = x - hi;
}

// x - q * y, exactly, for the correctly rounded quotient q of x / y (Dekker's
// product; exact for operands of moderate size).
double DivisionRemainder(double x, double y, double q) {
  const double p = q * y;
  double qh, ql, yh, yl;
  Split(q, qh, ql);
  Split(y, yh, yl);
  const double p_error = ((qh * yh - p) + qh * yl + ql * yh) + ql * yl;
  return (x - p) - p_error;
}

// Each operation tries the plain double operation first, which is correct
// unless the result is near a halfway point or out of the range where the
// error terms are exact; the rest goes to the exact integer rounding.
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
    if (Moderate(q)) {
      const double remainder = DivisionRemainder(x, y, q);
      if (remainder == 0.0 || !NearHalfway(q, remainder / y)) return q;
    }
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
