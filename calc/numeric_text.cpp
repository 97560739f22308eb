#include "calc/numeric_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace quvenda {
namespace {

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
  double magnitude = 0.0;
  const auto result = std::from_chars(canonical.data(), end, magnitude);
  if (result.ec == std::errc::result_out_of_range) {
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

// The first 18 significant digits of |value|'s exact decimal expansion
// (truncated, not rounded) and the power of ten of the first one.
struct Leading18 {
  std::array<char, 18> digits;
  int power;
};

// Splits to_chars' scientific output "d.ddd...e±xx" into digits and exponent.
int SplitScientific(const char* begin, const char* end, char* digits, std::size_t count) {
  std::size_t n = 0;
  const char* p = begin;
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.' && n < count) digits[n++] = *p;
  }
  int power = 0;
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, power);
  return power;
}

Leading18 LeadingDigits(double magnitude, std::uint64_t bits) {
  Leading18 out;
  // Twenty correctly rounded digits. Their first 18 are the truncated 18 of
  // the exact expansion unless the rounding carried into them, and that can
  // only have happened when digits 19 and 20 came out as "00".
  std::array<char, 32> buffer;
  const auto fast = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                  std::chars_format::scientific, 19);
  std::array<char, 20> twenty;
  out.power = SplitScientific(buffer.data(), fast.ptr, twenty.data(), twenty.size());
  std::memcpy(out.digits.data(), twenty.data(), out.digits.size());
  if (twenty[18] != '0' || twenty[19] != '0') return out;

  // The exact expansion of m * 2^e (m odd) has -e digits after the point, so
  // its length is known; when it has at most 20 digits the ones above are
  // exact, otherwise ask for exactly that many.
  const int biased = static_cast<int>((bits & kExponentMask) >> 52);
  std::uint64_t m = bits & kFractionMask;
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  e += std::countr_zero(m);
  const int places = e < 0 ? -e : 0;
  const int length = out.power + 2 + places;  // one more than needed after a carry
  if (length <= 20) return out;

  std::array<char, 800> exact;
  const auto slow = std::to_chars(exact.data(), exact.data() + exact.size(), magnitude,
                                  std::chars_format::scientific, length - 1);
  out.power = SplitScientific(exact.data(), slow.ptr, out.digits.data(), out.digits.size());
  return out;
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
  int tail = 0;
  for (std::size_t i = 13; i < 18; ++i) tail = tail * 10 + (lead.digits[i] - '0');
  std::array<char, 13> t;
  std::memcpy(t.data(), lead.digits.data(), t.size());
  int power = lead.power;
  if (tail >= 49995) {
    std::size_t i = t.size();
    while (i > 0 && t[i - 1] == '9') t[--i] = '0';
    if (i > 0) {
      ++t[i - 1];
    } else {
      t[0] = '1';  // 9999999999999 + 1: one more digit before the point
      ++power;
    }
  }

  std::size_t significant = t.size();
  while (significant > 1 && t[significant - 1] == '0') --significant;

  std::string text;
  text.reserve(20);
  if (negative) text += '-';
  if (power < -4 || power >= 13) {
    text += t[0];
    if (significant > 1) {
      text += '.';
      text.append(t.data() + 1, significant - 1);
    }
    text += power < 0 ? "e-" : "e+";
    const int magnitude = power < 0 ? -power : power;
    text += static_cast<char>('0' + magnitude / 100);
    text += static_cast<char>('0' + magnitude / 10 % 10);
    text += static_cast<char>('0' + magnitude % 10);
  } else if (power >= 0) {
    const auto whole = static_cast<std::size_t>(power) + 1;
    text.append(t.data(), whole);
    if (significant > whole) {
      text += '.';
      text.append(t.data() + whole, significant - whole);
    }
  } else {
    text += "0.";
    text.append(static_cast<std::size_t>(-power - 1), '0');
    text.append(t.data(), significant);
  }
  return text;
}

}  // namespace quvenda
