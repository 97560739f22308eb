#pragma once
// Exact arithmetic for the tests' own reference answers: big unsigned
// integers, exact rationals and rounding of a rational to a given number of
// significant bits. Deliberately simple and slow, and sharing nothing with the
// code under test (no floating-point operation decides any answer).

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace exact {

class BigUint {
 public:
  BigUint() = default;
  explicit BigUint(std::uint64_t v) {
    while (v != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(v));
      v >>= 32;
    }
  }

  bool IsZero() const { return limbs_.empty(); }

  int BitLength() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(limbs_.size() * 32) - std::countl_zero(limbs_.back());
  }

  bool Bit(int i) const {
    const auto limb = static_cast<std::size_t>(i / 32);
    return limb < limbs_.size() && ((limbs_[limb] >> (i % 32)) & 1) != 0;
  }

  BigUint& MultiplySmall(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint64_t t = std::uint64_t{limb} * m + carry;
      limb = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    Trim();
    return *this;
  }

  BigUint& AddSmall(std::uint32_t a) {
    std::uint64_t carry = a;
    for (std::size_t i = 0; carry != 0; ++i) {
      if (i == limbs_.size()) limbs_.push_back(0);
      const std::uint64_t t = std::uint64_t{limbs_[i]} + carry;
      limbs_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    return *this;
  }

  // Divides in place, returns the remainder.
  std::uint32_t DivideSmall(std::uint32_t d) {
    std::uint64_t rest = 0;
    for (std::size_t i = limbs_.size(); i-- > 0;) {
      const std::uint64_t t = (rest << 32) | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(t / d);
      rest = t % d;
    }
    Trim();
    return static_cast<std::uint32_t>(rest);
  }

  BigUint& ShiftLeft(int bits) {
    if (IsZero() || bits == 0) return *this;
    const auto whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    std::vector<std::uint32_t> out(whole, 0);
    std::uint32_t carry = 0;
    for (auto limb : limbs_) {
      out.push_back(part == 0 ? limb : (limb << part) | carry);
      carry = part == 0 ? 0 : limb >> (32 - part);
    }
    if (carry != 0) out.push_back(carry);
    limbs_ = std::move(out);
    return *this;
  }

  BigUint& ShiftRightOne() {
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      limbs_[i] = (limbs_[i] >> 1) | (i + 1 < limbs_.size() ? limbs_[i + 1] << 31 : 0);
    }
    Trim();
    return *this;
  }

  BigUint& Add(const BigUint& b) {
    if (limbs_.size() < b.limbs_.size()) limbs_.resize(b.limbs_.size(), 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint64_t t = std::uint64_t{limbs_[i]} + (i < b.limbs_.size() ? b.limbs_[i] : 0) + carry;
      limbs_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    return *this;
  }

  // *this -= b; requires *this >= b.
  BigUint& Subtract(const BigUint& b) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::int64_t t = std::int64_t{limbs_[i]} - (i < b.limbs_.size() ? b.limbs_[i] : 0) - borrow;
      borrow = t < 0 ? 1 : 0;
      if (t < 0) t += std::int64_t{1} << 32;
      limbs_[i] = static_cast<std::uint32_t>(t);
    }
    Trim();
    return *this;
  }

  friend int Compare(const BigUint& a, const BigUint& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

  std::uint64_t Low64() const {
    std::uint64_t v = 0;
    for (std::size_t i = std::min<std::size_t>(2, limbs_.size()); i-- > 0;) v = (v << 32) | limbs_[i];
    return v;
  }

  std::string ToDecimal() const {
    if (IsZero()) return "0";
    BigUint t = *this;
    std::string out;
    while (!t.IsZero()) {
      std::uint32_t chunk = t.DivideSmall(1000000000);
      for (int i = 0; i < 9; ++i) {
        out.push_back(static_cast<char>('0' + chunk % 10));
        chunk /= 10;
      }
    }
    while (out.size() > 1 && out.back() == '0') out.pop_back();
    std::reverse(out.begin(), out.end());
    return out;
  }

 private:
  void Trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

inline BigUint Power(std::uint32_t base, int n) {
  BigUint r(1);
  for (int i = 0; i < n; ++i) r.MultiplySmall(base);
  return r;
}

// A double's value as m * 2^e, read from its bits.
struct Parts {
  bool negative;
  std::uint64_t m;
  int e;
};
inline Parts Decompose(double x) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  Parts p{(bits >> 63) != 0, bits & 0xFFFFFFFFFFFFFu, -1074};
  if (biased != 0) {
    p.m |= std::uint64_t{1} << 52;
    p.e = biased - 1075;
  }
  return p;
}

// A signed rational num / den.
struct Rational {
  bool negative = false;
  BigUint num, den{1};
};

// m * 2^e exactly.
inline Rational Dyadic(bool negative, const BigUint& m, int e) {
  Rational r{negative, m, BigUint(1)};
  if (e >= 0) {
    r.num.ShiftLeft(e);
  } else {
    r.den.ShiftLeft(-e);
  }
  return r;
}

inline Rational FromDouble(double x) {
  const Parts p = Decompose(x);
  return Dyadic(p.negative, BigUint(p.m), p.e);
}

// Exact sum of two dyadic rationals (power-of-two denominators).
inline Rational Sum(Rational a, Rational b) {
  // Bring both onto the larger denominator (both are powers of two).
  const int gap = b.den.BitLength() - a.den.BitLength();
  if (gap > 0) {
    a.den.ShiftLeft(gap);
    a.num.ShiftLeft(gap);
  } else if (gap < 0) {
    b.den.ShiftLeft(-gap);
    b.num.ShiftLeft(-gap);
  }
  Rational r;
  r.den = a.den;
  if (a.negative == b.negative) {
    r.negative = a.negative;
    r.num = a.num;
    r.num.Add(b.num);
  } else if (Compare(a.num, b.num) >= 0) {
    r.negative = a.negative;
    r.num = a.num;
    r.num.Subtract(b.num);
  } else {
    r.negative = b.negative;
    r.num = b.num;
    r.num.Subtract(a.num);
  }
  return r;
}

inline Rational Quotient(const Rational& a, const Rational& b) {
  Rational r;
  r.negative = a.negative != b.negative;
  // (an / ad) / (bn / bd) = (an * bd) / (ad * bn); the denominators here are
  // powers of two, so multiply by shifting.
  r.num = a.num;
  r.num.ShiftLeft(b.den.BitLength() - 1);
  r.den = b.num;
  r.den.ShiftLeft(a.den.BitLength() - 1);
  return r;
}

// q * 2^e, the value of a rational rounded to `bits` significant bits.
struct Rounded {
  bool negative;
  BigUint q;
  int e;
};

constexpr int kNoMinimum = std::numeric_limits<int>::min();

// Rounds |r| (r non-zero) to the nearest value q * 2^e with q < 2^bits, ties to
// even; with a minimum exponent, e never goes below it (a subnormal grid).
inline Rounded Round(const Rational& r, int bits, int min_exponent = kNoMinimum) {
  int e = r.num.BitLength() - r.den.BitLength() - bits;
  if (min_exponent != kNoMinimum && e < min_exponent) e = min_exponent;
  for (;;) {
    BigUint a = r.num, b = r.den;
    if (e < 0) a.ShiftLeft(-e);
    if (e > 0) b.ShiftLeft(e);
    // q = floor(a / b), at most bits + 3 bits long: kept in two words.
    std::uint64_t q_hi = 0, q_lo = 0;
    BigUint shifted = b;
    shifted.ShiftLeft(bits + 2);
    for (int i = bits + 2; i >= 0; --i) {
      q_hi = (q_hi << 1) | (q_lo >> 63);
      q_lo <<= 1;
      if (Compare(shifted, a) <= 0) {
        a.Subtract(shifted);
        q_lo |= 1;
      }
      shifted.ShiftRightOne();
    }
    BigUint q(q_hi);
    q.ShiftLeft(64).Add(BigUint(q_lo));
    if (q.BitLength() > bits) {  // the estimate of e was one too small
      ++e;
      continue;
    }
    a.ShiftLeft(1);
    const int c = Compare(a, b);
    if (c > 0 || (c == 0 && q.Bit(0))) q.AddSmall(1);
    if (q.BitLength() > bits) {  // carried to 2^bits
      q.DivideSmall(2);
      ++e;
    }
    return {r.negative, q, e};
  }
}

// The double nearest a rational: ties to even, subnormals, overflow to
// infinity. Zero is returned for a zero rational with the given sign.
inline double ToDouble(const Rational& r) {
  if (r.num.IsZero()) return r.negative ? -0.0 : 0.0;
  const Rounded d = Round(r, 53, -1074);
  if (d.q.IsZero()) return r.negative ? -0.0 : 0.0;
  // Build the bits by hand: d.q < 2^53 and d.e >= -1074.
  const std::uint64_t q = d.q.Low64();
  const int top = d.e + d.q.BitLength() - 1;
  std::uint64_t bits;
  if (top > 1023) {
    bits = 0x7FF0000000000000u;
  } else if (q < (std::uint64_t{1} << 52) && d.e == -1074) {
    bits = q;
  } else {
    // Normalise q to exactly 53 bits.
    std::uint64_t m = q;
    int e = d.e;
    while (m < (std::uint64_t{1} << 52)) {
      m <<= 1;
      --e;
    }
    bits = (static_cast<std::uint64_t>(e + 1075) << 52) | (m & 0xFFFFFFFFFFFFFu);
  }
  if (r.negative) bits |= std::uint64_t{1} << 63;
  return std::bit_cast<double>(bits);
}

// The x87 way: to 64 significant bits first (no exponent limit), then to a
// double.
inline double ToDoubleViaExtended(const Rational& r) {
  if (r.num.IsZero()) return r.negative ? -0.0 : 0.0;
  const Rounded x = Round(r, 64);
  return ToDouble(Dyadic(r.negative, x.q, x.e));
}

// The exact decimal expansion of a finite non-zero |x|: its digits (no
// leading zeros) and the power of ten of the first.
struct Decimal {
  std::string digits;
  int power;
};
inline Decimal Expand(double x) {
  const Parts p = Decompose(x);
  BigUint n(p.m);
  int point = 0;  // digits after the decimal point
  if (p.e >= 0) {
    n.ShiftLeft(p.e);
  } else {
    // m * 2^e = m * 5^-e / 10^-e
    for (int i = 0; i < -p.e; ++i) n.MultiplySmall(5);
    point = -p.e;
  }
  Decimal d{n.ToDecimal(), 0};
  d.power = static_cast<int>(d.digits.size()) - 1 - point;
  return d;
}

}  // namespace exact
