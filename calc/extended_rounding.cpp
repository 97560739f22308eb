#include "calc/extended_rounding.h"

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace quvenda::detail {
namespace {

constexpr std::uint64_t kSignBit = 0x8000000000000000u;
constexpr std::uint64_t kExponentMask = 0x7FF0000000000000u;
constexpr std::uint64_t kFractionMask = 0x000FFFFFFFFFFFFFu;
constexpr std::uint64_t kQuietBit = 0x0008000000000000u;
constexpr std::uint64_t kDefaultNaN = 0xFFF8000000000000u;
constexpr std::uint64_t kInfinity = 0x7FF0000000000000u;

// An unsigned 128-bit integer: no compiler type for it on every target.
struct U128 {
  std::uint64_t hi = 0, lo = 0;
};

int BitLength(U128 x) {
  return x.hi != 0 ? 128 - std::countl_zero(x.hi) : 64 - std::countl_zero(x.lo);
}

U128 ShiftLeft(U128 x, int n) {  // 0 <= n < 128, no bits lost by the caller's choice
  if (n == 0) return x;
  if (n >= 64) return {x.lo << (n - 64), 0};
  return {(x.hi << n) | (x.lo >> (64 - n)), x.lo << n};
}

// x >> n, and whether any bit shifted out was set.
U128 ShiftRight(U128 x, int n, bool& lost) {
  if (n == 0) return x;
  if (n >= 128) {
    lost = lost || x.hi != 0 || x.lo != 0;
    return {};
  }
  if (n >= 64) {
    lost = lost || x.lo != 0 || (n > 64 && (x.hi << (128 - n)) != 0);
    return {0, x.hi >> (n - 64)};
  }
  lost = lost || (x.lo << (64 - n)) != 0;
  return {x.hi >> n, (x.lo >> n) | (x.hi << (64 - n))};
}

U128 Add(U128 a, U128 b) {
  U128 r{a.hi + b.hi, a.lo + b.lo};
  if (r.lo < a.lo) ++r.hi;
  return r;
}

U128 Subtract(U128 a, U128 b) {  // a >= b
  U128 r{a.hi - b.hi, a.lo - b.lo};
  if (a.lo < b.lo) --r.hi;
  return r;
}

bool Less(U128 a, U128 b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

// A finite double as significand * 2^exponent.
struct Unpacked {
  bool negative;
  std::uint64_t significand;  // < 2^53; zero for a zero
  int exponent;
};

Unpacked Unpack(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>((bits & kExponentMask) >> 52);
  Unpacked u{(bits & kSignBit) != 0, bits & kFractionMask, -1074};
  if (biased != 0) {
    u.significand |= std::uint64_t{1} << 52;
    u.exponent = biased - 1075;
  }
  return u;
}

double Zero(bool negative) { return std::bit_cast<double>(negative ? kSignBit : 0); }
double Infinity(bool negative) {
  return std::bit_cast<double>(kInfinity | (negative ? kSignBit : 0));
}

// The double nearest m * 2^e (m < 2^64, exact), ties to even.
double RoundToDouble(bool negative, std::uint64_t m, int e) {
  if (m == 0) return Zero(negative);
  const int length = 64 - std::countl_zero(m);
  const int top = e + length - 1;  // power of two of the leading bit
  if (top > 1023) return Infinity(negative);
  // Bits to drop: down to 53 significant bits, or to the 2^-1074 grid.
  int drop = length - 53;
  if (top < -1022) drop = -1074 - e;
  std::uint64_t kept = m;
  if (drop > 0) {
    if (drop > 64) return Zero(negative);  // below a quarter of the smallest subnormal
    const std::uint64_t rest = drop == 64 ? m : m & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    kept = drop == 64 ? 0 : m >> drop;
    if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
    e += drop;
  } else if (drop < 0) {
    kept <<= -drop;  // exact: fewer than 53 significant bits
    e += drop;
  }
  // kept * 2^e with kept <= 2^53; a carry may have made it 2^53.
  if (kept == (std::uint64_t{1} << 53)) {
    kept >>= 1;
    ++e;
  }
  if (kept == 0) return Zero(negative);
  std::uint64_t bits;
  if (kept < (std::uint64_t{1} << 52)) {
    bits = kept;  // subnormal: e is -1074 here
  } else {
    const int biased = e + 1075;
    if (biased >= 2047) return Infinity(negative);
    bits = (static_cast<std::uint64_t>(biased) << 52) | (kept & kFractionMask);
  }
  return std::bit_cast<double>(bits | (negative ? kSignBit : 0));
}

// Rounds the exact m * 2^e (plus something below the last bit of m when
// `sticky`) to 64 significant bits, then to a double.
double RoundTwice(bool negative, U128 m, int e, bool sticky) {
  const int length = BitLength(m);
  if (length == 0) return Zero(negative);
  std::uint64_t m64;
  if (length <= 64) {
    // Exact in 64 bits; sticky is never set with so few bits.
    m64 = m.lo;
  } else {
    const int drop = length - 64;
    bool ignored = false;  // the exact rest is computed below
    const U128 kept = ShiftRight(m, drop, ignored);
    const U128 rest = Subtract(m, ShiftLeft(kept, drop));
    const U128 half = ShiftLeft(U128{0, 1}, drop - 1);
    m64 = kept.lo;
    const bool above = Less(half, rest) || (!Less(rest, half) && sticky);
    const bool tie = !Less(rest, half) && !Less(half, rest) && !sticky;
    e += drop;
    if (above || (tie && (m64 & 1) != 0)) {
      ++m64;
      if (m64 == 0) {  // carried out of 64 bits
        m64 = std::uint64_t{1} << 63;
        ++e;
      }
    }
  }
  return RoundToDouble(negative, m64, e);
}

// The NaN an operation with NaN operands gives: each is made quiet as the x87
// unit loads it, and of two the one with the larger significand wins (the
// first on a tie).
double PropagateNaN(double a, double b) {
  const std::uint64_t qa = std::bit_cast<std::uint64_t>(a) | kQuietBit;
  const std::uint64_t qb = std::bit_cast<std::uint64_t>(b) | kQuietBit;
  const bool a_nan = a != a;
  const bool b_nan = b != b;
  if (a_nan && b_nan) {
    return std::bit_cast<double>((qb & kFractionMask) > (qa & kFractionMask) ? qb : qa);
  }
  return std::bit_cast<double>(a_nan ? qa : qb);
}

bool IsNaN(double x) { return x != x; }
bool IsInfinite(double x) { return (std::bit_cast<std::uint64_t>(x) & ~kSignBit) == kInfinity; }
bool IsZero(double x) { return (std::bit_cast<std::uint64_t>(x) & ~kSignBit) == 0; }
bool SignOf(double x) { return (std::bit_cast<std::uint64_t>(x) & kSignBit) != 0; }

}  // namespace

double ExtendedAdd(double a, double b) {
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
  if (IsInfinite(a) || IsInfinite(b)) {
    if (IsInfinite(a) && IsInfinite(b) && SignOf(a) != SignOf(b)) {
      return std::bit_cast<double>(kDefaultNaN);
    }
    return IsInfinite(a) ? a : b;
  }
  if (IsZero(a) && IsZero(b)) return Zero(SignOf(a) && SignOf(b));
  if (IsZero(a)) return b;
  if (IsZero(b)) return a;

  Unpacked x = Unpack(a), y = Unpack(b);
  if (x.exponent < y.exponent) std::swap(x, y);
  // Line y up under x. Up to 74 places the sum is exact in 128 bits; beyond
  // that y's low bits only matter as "something below".
  const int gap = x.exponent - y.exponent;
  const int shift = gap <= 74 ? gap : 74;
  const U128 big = ShiftLeft(U128{0, x.significand}, shift);
  bool sticky = false;
  const U128 small = ShiftRight(U128{0, y.significand}, gap - shift, sticky);
  const int exponent = x.exponent - shift;

  if (x.negative == y.negative) return RoundTwice(x.negative, Add(big, small), exponent, sticky);
  if (!Less(big, small) && !(big.hi == small.hi && big.lo == small.lo)) {
    // big - (small + fraction) = (big - small - 1) + (1 - fraction)
    U128 difference = Subtract(big, small);
    if (sticky) difference = Subtract(difference, U128{0, 1});
    return RoundTwice(x.negative, difference, exponent, sticky);
  }
  if (Less(big, small)) {
    // Only when nothing was shifted out: with a gap above 74 big is larger.
    return RoundTwice(y.negative, Subtract(small, big), exponent, false);
  }
  return Zero(false);  // x + (-x) is +0 when rounding to nearest
}

double ExtendedDivide(double x, double y) {
  if (IsNaN(x) || IsNaN(y)) return PropagateNaN(x, y);
  const bool negative = SignOf(x) != SignOf(y);
  if (IsInfinite(x)) {
    return IsInfinite(y) ? std::bit_cast<double>(kDefaultNaN) : Infinity(negative);
  }
  if (IsInfinite(y)) return Zero(negative);
  if (IsZero(y)) return IsZero(x) ? std::bit_cast<double>(kDefaultNaN) : Infinity(negative);
  if (IsZero(x)) return Zero(negative);

  Unpacked n = Unpack(x), d = Unpack(y);
  // Normalise both significands to [2^52, 2^53) (subnormals have fewer bits).
  for (Unpacked* u : {&n, &d}) {
    const int shift = std::countl_zero(u->significand) - 11;
    u->significand <<= shift;
    u->exponent -= shift;
  }
  // 66 quotient bits beyond the first, 11 at a time: the remainder stays below
  // 2^53, so each step fits in 64 bits.
  U128 quotient{0, n.significand / d.significand};
  std::uint64_t remainder = n.significand % d.significand;
  for (int step = 0; step < 6; ++step) {
    remainder <<= 11;
    quotient = Add(ShiftLeft(quotient, 11), U128{0, remainder / d.significand});
    remainder %= d.significand;
  }
  return RoundTwice(negative, quotient, n.exponent - d.exponent - 66, remainder != 0);
}

}  // namespace quvenda::detail
