#include "calc/numeric_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

// Where the standard library lacks the floating-point conversions of
// <charconv> (the libc++ of Emscripten's WebAssembly builds, among others),
// two well-kept libraries stand in: fast_float reads and {fmt} writes, both
// correctly rounded as the standard ones are.
#if defined(__cpp_lib_to_chars) && !defined(QUVENDA_PORTABLE_CHARCONV)
#define QUVENDA_STD_FLOAT_CHARCONV 1
#else
#define QUVENDA_STD_FLOAT_CHARCONV 0
#ifndef FMT_HEADER_ONLY
#define FMT_HEADER_ONLY
#endif
// No std::locale: digits and the point are always ASCII here, and the
// locale machinery would be most of a WebAssembly module's size.
#ifndef FMT_STATIC_THOUSANDS_SEPARATOR
#define FMT_STATIC_THOUSANDS_SEPARATOR '\''
#endif
#include <fast_float/fast_float.h>
#include <fmt/compile.h>
#include <fmt/format.h>
#endif

namespace quvenda {
namespace {

// The correctly rounded double nearest the decimal text "DDDDe<n>", and
// whether it is beyond the range of a double (then the caller decides
// between an infinity and a zero).
struct Parsed {
  double value;
  bool out_of_range;
};
Parsed ParseCanonical(const char* first, const char* last) {
  double value = 0.0;
#if QUVENDA_STD_FLOAT_CHARCONV
  const auto result = std::from_chars(first, last, value);
  return {value, result.ec == std::errc::result_out_of_range};
#else
  // fast_float rounds beyond the range to an infinity or a zero itself.
  fast_float::from_chars(first, last, value);
  return {value, false};
#endif
}

// |value| (finite, non-negative) in scientific notation "d.ddd...e±xx" with
// `precision` digits after the point, correctly rounded (ties to even, as
// printf does); returns the end of what was written.
char* ToScientific(char* first, char* last, double value, int precision) {
#if QUVENDA_STD_FLOAT_CHARCONV
  return std::to_chars(first, last, value, std::chars_format::scientific, precision).ptr;
#else
  // A format compiled in: only the formatting of a double is built.
  return fmt::format_to_n(first, static_cast<std::size_t>(last - first), FMT_COMPILE("{:.{}e}"),
                          value, precision)
      .out;
#endif
}

// ---------------------------------------------------------------------------
// Reading

// A character of the folded text that can be part of no number: a GBK pair
// that folding leaves as it is. Any value >= 0x80 would do, since the grammar
// is pure ASCII.
constexpr int kForeign = 0x80;
constexpr int kEnd = -1;

// The ASCII character a GBK pair folds to, or kForeign. Row 0xA3 holds the
// full-width forms of "!" to "~" in ASCII order; row 0xA1 has the ideographic
// space and a few look-alikes that operators type by accident.
constexpr int FoldPair(unsigned char lead, unsigned char trail) {
  if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) return trail - 0x80;
  if (lead == 0xA1) {
    if (trail == 0xA1) return ' ';
    if (trail == 0xAB) return '~';
    if (trail == 0xEE || trail == 0xEF) return '*';
  }
  return kForeign;
}

// Walks the text as if it had been folded first, without making the folded
// copy: folding works left to right one character at a time, and reading stops
// at the first character that is not part of the number, so the two agree.
template <bool kFold>
class Reader {
 public:
  explicit Reader(std::string_view text)
      : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()) {}

  // The current character (ASCII, kForeign or kEnd).
  int Peek() {
    if (p_ == end_) return kEnd;
    const unsigned char byte = *p_;
    if (byte < 0x80) {
      width_ = 1;
      return byte;
    }
    if constexpr (!kFold) {
      width_ = 1;
      return kForeign;
    } else {
      // A lead byte with nothing after it is dropped: the text ends there.
      if (end_ - p_ < 2) return kEnd;
      width_ = 2;
      return FoldPair(byte, p_[1]);
    }
  }
  // Steps over the character the last Peek returned.
  void Advance() { p_ += width_; }

  const unsigned char* Position() const { return p_; }
  void Rewind(const unsigned char* position) { p_ = position; }

 private:
  const unsigned char* p_;
  const unsigned char* end_;
  std::ptrdiff_t width_ = 1;
};

constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool IsBlank(int c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

// The exponent saturates here: beyond it every value is an infinity or a zero.
constexpr int kExponentCap = 5200;

// Significant digits kept exactly. Deciding the rounding of any decimal to a
// double never needs more than 767 of them plus the knowledge whether any
// later digit is non-zero; that knowledge becomes one extra digit "1".
constexpr std::size_t kKeptDigits = 780;

double Signed(bool negative, double magnitude) { return negative ? -magnitude : magnitude; }

// Exact powers of ten in a double (10^22 is the last).
constexpr std::array<double, 23> kPowersOfTen{
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

template <bool kFold>
double ReadNumber(std::string_view text) {
  Reader<kFold> in(text);
  int c = in.Peek();
  while (IsBlank(c)) {
    in.Advance();
    c = in.Peek();
  }

  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    in.Advance();
    c = in.Peek();
  }

  // Mantissa. `digits` holds the significant digits (from the first non-zero
  // one) up to kKeptDigits; `lead_power` becomes the power of ten of the first
  // of them.
  std::array<char, kKeptDigits + 1> digits;
  std::size_t kept = 0;
  bool dropped_nonzero = false;
  bool any_digit = false;
  std::int64_t integer_digits = 0;  // integer-part digits from the first significant one
  std::int64_t fraction_zeros = 0;  // fraction digits before the first significant one

  auto take = [&](int digit) {
    if (kept < kKeptDigits) {
      digits[kept++] = static_cast<char>(digit);
    } else if (digit != '0') {
      dropped_nonzero = true;
    }
  };

  while (IsDigit(c)) {
    any_digit = true;
    if (kept > 0 || c != '0') {
      take(c);
      ++integer_digits;
    }
    in.Advance();
    c = in.Peek();
  }
  if (c == '.') {
    const auto point = in.Position();
    in.Advance();
    c = in.Peek();
    if (!any_digit && !IsDigit(c)) {
      in.Rewind(point);  // a point alone is no mantissa
    } else {
      while (IsDigit(c)) {
        any_digit = true;
        if (kept > 0 || c != '0') {
          take(c);
        } else {
          ++fraction_zeros;
        }
        in.Advance();
        c = in.Peek();
      }
    }
  }
  if (!any_digit) return 0.0;  // no number at all: +0 even after a minus

  // Exponent: only when the letter is followed by digits, possibly signed.
  int exponent = 0;
  if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
    const auto letter = in.Position();
    in.Advance();
    c = in.Peek();
    bool exponent_negative = false;
    if (c == '+' || c == '-') {
      exponent_negative = c == '-';
      in.Advance();
      c = in.Peek();
    }
    if (!IsDigit(c)) {
      in.Rewind(letter);
    } else {
      while (IsDigit(c)) {
        if (exponent <= kExponentCap) {
          exponent = exponent * 10 + (c - '0');
          if (exponent > kExponentCap) exponent = kExponentCap + 1;
        }
        in.Advance();
        c = in.Peek();
      }
      if (exponent_negative) exponent = -exponent;
    }
  }

  if (kept == 0) return Signed(negative, 0.0);  // all zeros, whatever the exponent

  while (!dropped_nonzero && digits[kept - 1] == '0') --kept;
  if (dropped_nonzero) digits[kept++] = '1';

  const std::int64_t lead_power =
      (integer_digits > 0 ? integer_digits - 1 : -(fraction_zeros + 1)) + exponent;
  // Every value from 10^309 up overflows, and every one below 10^-325 is less
  // than half the smallest subnormal.
  if (lead_power > 308) return Signed(negative, std::numeric_limits<double>::infinity());
  if (lead_power < -325) return Signed(negative, 0.0);

  // The value is D * 10^scale with D the kept digits as an integer.
  const std::int64_t scale = lead_power - static_cast<std::int64_t>(kept) + 1;

  // Few digits and a small power of ten: both are exact doubles, so one
  // correctly rounded multiplication or division gives the answer.
  if (kept <= 15 && scale >= -22 && scale <= 22) {
    std::uint64_t whole = 0;
    for (std::size_t i = 0; i < kept; ++i) {
      whole = whole * 10 + static_cast<std::uint64_t>(digits[i] - '0');
    }
    const double d = static_cast<double>(whole);
    const double p = kPowersOfTen[static_cast<std::size_t>(scale < 0 ? -scale : scale)];
    return Signed(negative, scale < 0 ? d / p : d * p);
  }

  // Otherwise let the library's correctly rounding conversion read the
  // canonical form "DDDDe<scale>".
  std::array<char, kKeptDigits + 1 + 8> canonical;
  std::memcpy(canonical.data(), digits.data(), kept);
  char* end = canonical.data() + kept;
  *end++ = 'e';
  end = std::to_chars(end, canonical.data() + canonical.size(), scale).ptr;
  const Parsed parsed = ParseCanonical(canonical.data(), end);
  double magnitude = parsed.value;
  if (parsed.out_of_range) {
    magnitude = lead_power > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return Signed(negative, magnitude);
}

// ---------------------------------------------------------------------------
// Formatting

constexpr std::uint64_t kSignBit = 0x8000000000000000u;
constexpr std::uint64_t kExponentMask = 0x7FF0000000000000u;
constexpr std::uint64_t kFractionMask = 0x000FFFFFFFFFFFFFu;
constexpr std::uint64_t kDefaultNaN = 0xFFF8000000000000u;

// The first 18 significant digits of |value|'s exact decimal expansion,
// truncated, as an integer in [10^17, 10^18), and the power of ten of the
// first of them.
struct Leading18 {
  std::uint64_t digits;
  int power;
};

constexpr std::uint64_t kTenTo17 = 100'000'000'000'000'000u;
constexpr std::uint64_t kTenTo18 = 1'000'000'000'000'000'000u;

// floor(m * 5^k * 2^shift) when it is below 2^64, else kTenTo18 (which the
// caller reads as "too large"). m < 2^53, 5^k < 2^63.
std::uint64_t ScaledFloor(std::uint64_t m, std::uint64_t five_to_k, int shift) {
#if defined(__SIZEOF_INT128__) && !defined(QUVENDA_NO_INT128)
  __extension__ using U128 = unsigned __int128;
  const U128 product = static_cast<U128>(m) * five_to_k;
  if (shift >= 0) {
    if (shift >= 64 || (product >> (64 - shift) >> 64) != 0) return kTenTo18;
    const U128 shifted = product << shift;
    return (shifted >> 64) != 0 ? kTenTo18 : static_cast<std::uint64_t>(shifted);
  }
  const U128 shifted = -shift >= 128 ? 0 : product >> -shift;
  return (shifted >> 64) != 0 ? kTenTo18 : static_cast<std::uint64_t>(shifted);
#else
  // The same with 32-bit halves, for compilers without a 128-bit type.
  const std::uint64_t m_lo = m & 0xFFFFFFFFu, m_hi = m >> 32;
  const std::uint64_t f_lo = five_to_k & 0xFFFFFFFFu, f_hi = five_to_k >> 32;
  const std::uint64_t lo_lo = m_lo * f_lo, hi_lo = m_hi * f_lo, lo_hi = m_lo * f_hi;
  const std::uint64_t middle = (lo_lo >> 32) + (hi_lo & 0xFFFFFFFFu) + (lo_hi & 0xFFFFFFFFu);
  std::uint64_t hi = m_hi * f_hi + (hi_lo >> 32) + (lo_hi >> 32) + (middle >> 32);
  std::uint64_t lo = (middle << 32) | (lo_lo & 0xFFFFFFFFu);
  if (shift >= 0) {
    if (hi != 0 || shift >= 64 || (shift > 0 && (lo >> (64 - shift)) != 0)) return kTenTo18;
    return lo << shift;
  }
  const int right = -shift;
  if (right >= 128) return 0;
  if (right >= 64) return hi >> (right - 64);
  if ((hi >> right) != 0) return kTenTo18;
  return (lo >> right) | (right == 0 ? 0 : hi << (64 - right));
#endif
}

constexpr std::array<std::uint64_t, 28> kPowersOfFive = [] {
  std::array<std::uint64_t, 28> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 5;
  return p;
}();

// Splits to_chars' scientific output "d.ddd...e±xx" into the first 18 digits
// and the exponent.
Leading18 FromScientific(const char* begin, const char* end) {
  Leading18 out{0, 0};
  int n = 0;
  const char* p = begin;
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.' && n < 18) {
      out.digits = out.digits * 10 + static_cast<std::uint64_t>(*p - '0');
      ++n;
    }
  }
  for (; n < 18; ++n) out.digits *= 10;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, out.power);
  return out;
}

Leading18 LeadingDigits(double magnitude, std::uint64_t bits) {
  const int biased = static_cast<int>((bits & kExponentMask) >> 52);
  std::uint64_t m = bits & kFractionMask;
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }

  // Results as people see them (10^-10 to 10^17): the 18 digits are
  // floor(m * 2^e * 10^k) = floor(m * 5^k * 2^(e + k)) for k = 17 - power,
  // exact in integers. The power is estimated from the binary exponent
  // (log10(2) ~ 78913 / 2^18) and corrected by at most a step or two.
  if (magnitude >= 1e-10 && magnitude < 1e17) {
    const int binary_power = e + 52 - std::countl_zero(m) + 11;
    int power = (binary_power * 78913) >> 18;
    for (int attempt = 0; attempt < 4; ++attempt) {
      const int k = 17 - power;
      if (k < 0 || k >= static_cast<int>(kPowersOfFive.size())) break;
      const std::uint64_t n = ScaledFloor(m, kPowersOfFive[static_cast<std::size_t>(k)], e + k);
      if (n >= kTenTo18) {
        ++power;
      } else if (n < kTenTo17) {
        --power;
      } else {
        return {n, power};
      }
    }
  }

  // Anywhere else: twenty correctly rounded digits. Their first 18 are the
  // truncated 18 of the exact expansion unless the rounding carried into
  // them, and that can only have happened when digits 19 and 20 came out as
  // "00".
  std::array<char, 32> buffer;
  const char* fast = ToScientific(buffer.data(), buffer.data() + buffer.size(), magnitude, 19);
  const Leading18 rounded = FromScientific(buffer.data(), fast);
  if (buffer[19] != '0' || buffer[20] != '0') return rounded;  // "d." then digits 2 to 20

  // The exact expansion of m * 2^e (m odd) has -e digits after the point, so
  // its length is known; when it has at most 20 digits the ones above are
  // exact, otherwise ask for exactly that many.
  e += std::countr_zero(m);
  const int places = e < 0 ? -e : 0;
  const int length = rounded.power + 2 + places;  // one more than needed after a carry
  if (length <= 20) return rounded;
  std::array<char, 800> exact;
  const char* slow = ToScientific(exact.data(), exact.data() + exact.size(), magnitude, length - 1);
  return FromScientific(exact.data(), slow);
}

}  // namespace

double TextToNumber(std::string_view gbk_text) { return ReadNumber<true>(gbk_text); }

double ReadLeadingNumber(std::string_view text) { return ReadNumber<false>(text); }

std::string NumberToText(double value) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits & kSignBit) != 0;
  if ((bits & kExponentMask) == kExponentMask) {
    if ((bits & kFractionMask) == 0) return negative ? "-1.#INF" : "1.#INF";
    // A signalling NaN reads as the quiet NaN it becomes; that can never be
    // the default NaN, whose fraction is the quiet bit alone.
    if (bits == kDefaultNaN) return "-1.#IND";
    return negative ? "-1.#QNAN" : "1.#QNAN";
  }
  if ((bits & ~kSignBit) == 0) return "0";

  const Leading18 lead = LeadingDigits(negative ? -value : value, bits);

  // Rounding the 18 digits half up to 17 and those half up to 13 goes up
  // exactly when digits 14 to 18 read 49995 or more.
  std::uint64_t t = lead.digits / 100000;
  int power = lead.power;
  if (lead.digits % 100000 >= 49995 && ++t == 10'000'000'000'000u) {
    t = 1'000'000'000'000u;  // 9999999999999 + 1: one more digit before the point
    ++power;
  }
  std::array<char, 13> d;
  for (std::size_t i = d.size(); i-- > 0; t /= 10) d[i] = static_cast<char>('0' + t % 10);
  std::size_t significant = d.size();
  while (significant > 1 && d[significant - 1] == '0') --significant;

  // At most "-1.234567890123e-308": 20 bytes.
  std::array<char, 24> out;
  char* p = out.data();
  auto append = [&p](const char* from, std::size_t count) {
    std::memcpy(p, from, count);
    p += count;
  };
  if (negative) *p++ = '-';
  if (power < -4 || power >= 13) {
    *p++ = d[0];
    if (significant > 1) {
      *p++ = '.';
      append(d.data() + 1, significant - 1);
    }
    *p++ = 'e';
    *p++ = power < 0 ? '-' : '+';
    const int magnitude = power < 0 ? -power : power;
    *p++ = static_cast<char>('0' + magnitude / 100);
    *p++ = static_cast<char>('0' + magnitude / 10 % 10);
    *p++ = static_cast<char>('0' + magnitude % 10);
  } else if (power >= 0) {
    const auto whole = static_cast<std::size_t>(power) + 1;
    append(d.data(), whole);
    if (significant > whole) {
      *p++ = '.';
      append(d.data() + whole, significant - whole);
    }
  } else {
    *p++ = '0';
    *p++ = '.';
    for (int i = -power - 1; i > 0; --i) *p++ = '0';
    append(d.data(), significant);
  }
  return std::string(out.data(), p);
}

}  // namespace quvenda
