#include "calc/numeric_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "exact.h"
#include "test_support.h"

namespace quvenda {
namespace {

using testing::Bits;
using testing::FromBits;
using testing::Hex;

constexpr double kInf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------
// TextToNumber: tables

struct TextCase {
  std::string text;
  double expected;
};

// Long texts are shown by their ends.
std::string Shorten(const std::string& text) {
  if (text.size() <= 80) return text;
  return text.substr(0, 40) + "...(" + std::to_string(text.size()) + " bytes)..." +
         text.substr(text.size() - 40);
}

void ExpectReads(const std::vector<TextCase>& cases) {
  for (const auto& c : cases) {
    const double got = TextToNumber(c.text);
    EXPECT_EQ(Bits(got), Bits(c.expected))
        << "text [" << Shorten(c.text) << "] read " << got << " (" << Hex(got) << "), expected "
        << c.expected << " (" << Hex(c.expected) << ")";
  }
}

TEST(TextToNumber, ReadsTheLeadingNumberOfWhatWasTyped) {
  ExpectReads({
      {"", 0.0},
      {" 12", 12.0},
      {"12abc", 12.0},
      {"1,000", 1.0},
      {"1 000", 1.0},
      {"12.50\xD4\xAA", 12.5},  // 12.50元
      {"1e3", 1000.0},
      {"1d3", 1000.0},
      {"1D3", 1000.0},
      {"1.5E-2", 0.015},
      {".5", 0.5},
      {"5.", 5.0},
      {"+5", 5.0},
      {"-0", -0.0},
      {"-", 0.0},
      {".", 0.0},
      {"abc", 0.0},
      {"inf", 0.0},
      {"nan", 0.0},
      {"0x1A", 0.0},
      {"1e", 1.0},
      {"1e+", 1.0},
      {"1d-", 1.0},
      {"1ee5", 1.0},
      {"0e9999", 0.0},
      {"-0e9999", -0.0},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e5201", kInf},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {" \t\n\v\f\r7", 7.0},
      {"- 5", 0.0},  // a blank between sign and digits leaves no number, and +0
      {"-.5", -0.5},
      {"+.5e1", 5.0},
      {".e5", 0.0},
      {"-.", 0.0},
      {"00012", 12.0},
      {"0.000", 0.0},
      {"-0.000e5", -0.0},
      {"1-2", 1.0},
      {"1.2.3", 1.2},
      {"5-", 5.0},
      {"2d2", 200.0},
      {"1e+05", 1e5},
      {"0.8446", 0.8446},
      {"100", 100.0},
      {std::string("7\0" "8", 3), 7.0},  // a NUL ends the number like any other byte
  });
}

TEST(TextToNumber, FoldsFullWidthFormsBeforeReading) {
  ExpectReads({
      {"\xA3\xB1\xA3\xB2", 12.0},  // １２
      {"\xA1\xA1\xA3\xB1\xA3\xAE\xA3\xB5", 1.5},  // ideographic space, １．５
      {"\xA3\xAD\xA3\xB3", -3.0},  // －３
      {"\xA3\xAB\xA3\xB3", 3.0},  // ＋３
      {"\xA3\xB1\xA3\xB2\xA3\xB3\xA3\xAC\xA3\xB4", 123.0},  // １２３，４
      {"1\xA3\xE5" "3", 1000.0},  // full-width e
      {"1\xA3\xC5\xA3\xAD\xA3\xB2", 0.01},  // １Ｅ－２ with a full-width E
      {"1\xA3\xE4" "2", 100.0},  // full-width d
      {"1\xA3\xC4" "2", 100.0},  // full-width D
      {"\xA3\xA4" "5", 0.0},  // the yen sign folds to "$", which is no number
      {"\xA1\xAB" "5", 0.0},  // full-width tilde
      {"\xA1\xEE" "5", 0.0},  // a star
      {"5\xA1\xEF", 5.0},
      {"\xA1\xA1\xA1\xA1" "42", 42.0},  // ideographic spaces are white space
  });
}

TEST(TextToNumber, EndsAtAnyOtherDoubleByteCharacterAndDropsALoneLeadByte) {
  ExpectReads({
      {"5\xA3", 5.0},  // lead byte at the very end
      {"\xA3", 0.0},
      {"\xFF", 0.0},
      {"5\x81\x35", 5.0},  // an unmapped pair ends the number, even with a digit as trail byte
      {"\x81\x35" "5", 0.0},
      {"\xA3\xB1\xA3", 1.0},  // １ and a dangling lead byte
      {"\xA3\xA0" "5", 0.0},  // 0xA3 0xA0 is outside the full-width row
      {"\xA3\xFF" "5", 0.0},
      {"\xA1\xA2" "5", 0.0},
  });
}

TEST(TextToNumber, RoundsCorrectlyAtTheEdgesOfTheRange) {
  ExpectReads({
      {"4.9406564584124654e-324", FromBits(1)},  // smallest subnormal
      {"2.4703282292062328e-324", FromBits(1)},  // just above half of it
      {"2.4703282292062327e-324", 0.0},  // just below half of it
      {"2.2250738585072011e-308", FromBits(0x000FFFFFFFFFFFFFu)},  // largest subnormal
      {"2.2250738585072014e-308", FromBits(0x0010000000000000u)},  // smallest normal
      {"1.7976931348623157e308", FromBits(0x7FEFFFFFFFFFFFFFu)},
      {"1.7976931348623158e308", FromBits(0x7FEFFFFFFFFFFFFFu)},
      {"1.797693134862315807937e308", FromBits(0x7FEFFFFFFFFFFFFFu)},  // just below the midpoint to 2^1024
      {"9007199254740993", 9007199254740992.0},  // 2^53 + 1: a tie, to even
      {"9007199254740995", 9007199254740996.0},
      {"9007199254740993.0000000000000000000000000001", 9007199254740994.0},
      {"0.1", 0.1},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
  });
}

TEST(TextToNumber, RoundsExactTiesAtBothEndsOfTheRangeToEven) {
  // Half the smallest subnormal, 2^-1075 = 5^1075 / 10^1075: a tie between 0
  // and the smallest subnormal, to even, so zero; a hair more is the subnormal.
  const std::string half_tiny = exact::Power(5, 1075).ToDecimal() + "e-1075";
  const std::string above_half_tiny = exact::Power(5, 1075).ToDecimal() + "1e-1076";
  // Halfway between the largest double and 2^1024: (2^54 - 1) * 2^970. The tie
  // goes to the even side, 2^1024, which overflows.
  exact::BigUint top((std::uint64_t{1} << 54) - 1);
  top.ShiftLeft(970);
  const std::string half_top = top.ToDecimal();
  std::string below_half_top = half_top;
  below_half_top.back() = static_cast<char>(below_half_top.back() - 1);  // it ends in an even digit
  ExpectReads({
      {half_tiny, 0.0},
      {"-" + half_tiny, -0.0},
      {above_half_tiny, FromBits(1)},
      {half_top, kInf},
      {"-" + half_top, -kInf},
      {below_half_top, FromBits(0x7FEFFFFFFFFFFFFFu)},
  });
}

TEST(TextToNumber, CapsTheExponentAt5201AndReadsHugeTexts) {
  const std::string zeros_5100(5100, '0');
  const std::string zeros_10m(10'000'000, '0');
  ExpectReads({
      {"0." + zeros_5100 + "1e5300", 1e100},  // the exponent stops at 5201
      {"1" + std::string(400, '0') + "e-400", 1.0},
      {"1e5200", kInf},
      {"1e-5200", 0.0},
      {"1e99999999999999999999999", kInf},
      {"1e-99999999999999999999999", 0.0},
      {"1" + zeros_10m, kInf},
      {"0." + zeros_10m + "1", 0.0},
      {"1." + zeros_10m + "1", 1.0},
      {"0." + zeros_10m + "1e10000005", 0.0},  // the exponent stops at 5201, far short
      {std::string(10'000'000, ' ') + "5", 5.0},
      {"3" + std::string(10'000'000, '\xA3'), 3.0},  // pairs of 0xA3 0xA3 end it
  });
}

// ---------------------------------------------------------------------------
// NumberToText: tables

struct NumberCase {
  double value;
  std::string expected;
};

void ExpectShows(const std::vector<NumberCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(NumberToText(c.value), c.expected) << "value " << Hex(c.value);
  }
}

TEST(NumberToText, ShowsThirteenSignificantDigits) {
  ExpectShows({
      {0.0, "0"},
      {-0.0, "0"},
      {100.0, "100"},
      {0.5, "0.5"},
      {-0.75, "-0.75"},
      {1.0 / 3.0, "0.3333333333333"},
      {2.0 / 3.0, "0.6666666666667"},
      {0.8333333333333334, "0.8333333333333"},
      {0.1 + 0.2, "0.3"},
      {-1234.5678, "-1234.5678"},
      {1234567890123.0, "1234567890123"},
      {12345678901234.0, "1.234567890123e+013"},
      {12345678901225.0, "1.234567890123e+013"},
      {1.2345678901234999, "1.234567890124"},
      {123456789012345678.0, "1.234567890123e+017"},
      {9999999999999.5, "1e+013"},
      {0.99999999999999, "1"},
      {0.0001, "0.0001"},
      {0.00001, "1e-005"},
      {0.00001234, "1.234e-005"},
      {2.5e-7, "2.5e-007"},
      {1e21, "1e+021"},
      {1e100, "1e+100"},
      {std::numeric_limits<double>::max(), "1.797693134862e+308"},
      {-std::numeric_limits<double>::max(), "-1.797693134862e+308"},
      {std::numeric_limits<double>::denorm_min(), "4.940656458412e-324"},
      {std::numeric_limits<double>::min(), "2.225073858507e-308"},
      {-1.234567890123e-308, "-1.234567890123e-308"},
      {0.000099999999999999, "0.0001"},  // notation chosen after rounding
      {0.00009999999999999, "9.999999999999e-005"},
      {1e13, "1e+013"},
      {9999999999999.0, "9999999999999"},
      {123.0, "123"},
  });
}

TEST(NumberToText, ShowsTheSpecialValuesByTheirBits) {
  ExpectShows({
      {kInf, "1.#INF"},
      {-kInf, "-1.#INF"},
      {FromBits(0xFFF8000000000000u), "-1.#IND"},
      {FromBits(0x7FF8000000000000u), "1.#QNAN"},
      {FromBits(0xFFF8000000000001u), "-1.#QNAN"},
      {FromBits(0x7FF0000000000001u), "1.#QNAN"},  // signalling NaNs read as quiet ones
      {FromBits(0xFFF0000000000001u), "-1.#QNAN"},
      {FromBits(0xFFF4000000000000u), "-1.#QNAN"},
      {FromBits(0x7FFFFFFFFFFFFFFFu), "1.#QNAN"},
  });
}

// ---------------------------------------------------------------------------
// Against an exact reference

// The result text built exactly as the rule reads, step by step, from the
// exact decimal expansion: 18 digits truncated, half up to 17, half up to 13.
std::string ReferenceText(double x) {
  if (std::isinf(x)) return x > 0 ? "1.#INF" : "-1.#INF";
  if (x == 0.0) return "0";
  const exact::Decimal d = exact::Expand(x);
  std::string digits = d.digits.substr(0, 18);
  digits.resize(18, '0');
  int power = d.power;
  auto round_half_up = [&](std::size_t keep) {
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (!up) return;
    std::size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++power;
    } else {
      ++digits[i - 1];
    }
  };
  round_half_up(17);
  round_half_up(13);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = std::signbit(x) ? "-" : "";
  if (power < -4 || power >= 13) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "e%c%03d", power < 0 ? '-' : '+', std::abs(power));
    out += exponent;
  } else if (power >= 0) {
    const auto whole = static_cast<std::size_t>(power) + 1;
    std::string t = digits;
    if (t.size() < whole) t.resize(whole, '0');
    out += t.substr(0, whole);
    if (t.size() > whole) out += "." + t.substr(whole);
  } else {
    out += "0." + std::string(static_cast<std::size_t>(-power - 1), '0') + digits;
  }
  return out;
}

TEST(NumberToText, ReferenceMatchesTheTables) {
  // The reference itself against rows whose answer is known by hand.
  EXPECT_EQ(ReferenceText(1.2345678901234999), "1.234567890124");
  EXPECT_EQ(ReferenceText(9999999999999.5), "1e+013");
  EXPECT_EQ(ReferenceText(12345678901225.0), "1.234567890123e+013");
  EXPECT_EQ(ReferenceText(-0.75), "-0.75");
}

// Doubles of every kind: random bit patterns, short decimals, values right at
// the places where one of the two roundings changes its mind.
double RandomDouble(std::mt19937_64& rng) {
  switch (rng() % 5) {
    case 0: {  // any finite bit pattern
      std::uint64_t b;
      do b = rng(); while ((b & 0x7FF0000000000000u) == 0x7FF0000000000000u);
      return FromBits(b);
    }
    case 1: {  // a short decimal
      const auto digits = static_cast<double>(rng() % 100000000);
      const int scale = static_cast<int>(rng() % 40) - 20;
      return TextToNumber(std::to_string(static_cast<long long>(digits)) + "e" + std::to_string(scale));
    }
    case 2: {  // 13 digits, then 4999 or 5000 or 49995: the double-rounding boundary
      static const char* const kTails[] = {"4999", "5000", "49995", "49994", "4999499", "49995001"};
      std::string text = std::to_string(1000000000000 + rng() % 9000000000000);
      text.insert(1, ".");
      text += kTails[rng() % 6];
      text += "e" + std::to_string(static_cast<int>(rng() % 600) - 300);
      return TextToNumber(text);
    }
    case 3: {  // a neighbour of such a boundary
      const double x = TextToNumber("1.2345678901234" + std::to_string(rng() % 100000) + "e" +
                                    std::to_string(static_cast<int>(rng() % 40) - 20));
      return FromBits(Bits(x) + rng() % 5 - 2);
    }
    default: {  // integers and plain fractions as results show them
      const auto n = static_cast<double>(rng() % 1000000 + 1);
      const auto d = static_cast<double>(rng() % 1000000 + 1);
      return (rng() % 2 ? n : -n) / d;
    }
  }
}

TEST(NumberToText, AgreesWithTheExactReference) {
  auto rng = testing::Generator(1);
  const int cases = testing::SweepCases();
  int failures = 0;
  for (int i = 0; i < cases && failures < 10; ++i) {
    const double x = RandomDouble(rng);
    const std::string got = NumberToText(x);
    const std::string want = ReferenceText(x);
    if (got != want) {
      ++failures;
      ADD_FAILURE() << Hex(x) << ": got " << got << ", expected " << want;
    }
  }
}

// Thirteen digits are within half a unit of the 13th digit: 5e-13 of the
// value at most; reading the text back adds up to two units of the double.
constexpr double kRoundTripTolerance = 5e-13 + 4.5e-16;

TEST(NumberToText, TextIsShortAndReadsBackWithinTheRounding) {
  auto rng = testing::Generator(2);
  const int cases = testing::SweepCases();
  int failures = 0;
  for (int i = 0; i < cases && failures < 10; ++i) {
    const double x = RandomDouble(rng);
    const std::string text = NumberToText(x);
    const double back = TextToNumber(text);
    const bool ok = !text.empty() && text.size() <= 20 &&
                    (x == 0.0 ? back == 0.0 : std::fabs(back - x) <= std::fabs(x) * kRoundTripTolerance);
    if (!ok) {
      ++failures;
      ADD_FAILURE() << Hex(x) << " -> [" << text << "] -> " << Hex(back);
    }
  }
}

// A random decimal text and its exact value, built from parts, and dressed up
// the ways an operator's text may be.
struct RandomText {
  std::string text;
  exact::Rational value;
  bool has_number;
};

RandomText MakeText(std::mt19937_64& rng) {
  auto digit_string = [&](std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
    return s;
  };
  const bool negative = rng() % 2 == 0;
  std::string whole = digit_string(static_cast<std::size_t>(rng() % 22));
  std::string fraction = digit_string(static_cast<std::size_t>(rng() % 22));
  if (rng() % 4 == 0) whole = std::string(static_cast<std::size_t>(rng() % 5), '0') + whole;
  if (whole.empty() && fraction.empty()) whole = "0";
  const bool point = !fraction.empty() || rng() % 2 == 0;
  int exponent = 0;
  std::string exponent_text;
  if (rng() % 3 != 0) {
    exponent = static_cast<int>(rng() % 700) - 350;
    static const char kLetters[] = {'e', 'E', 'd', 'D'};
    exponent_text = kLetters[rng() % 4];
    if (exponent < 0 || rng() % 2) exponent_text += exponent < 0 ? '-' : '+';
    exponent_text += std::to_string(std::abs(exponent));
  }
  std::string number = (negative ? "-" : (rng() % 4 == 0 ? "+" : "")) + whole +
                       (point ? "." : "") + fraction + exponent_text;

  // Exact value: digits * 10^(exponent - fraction digits).
  exact::BigUint digits;
  for (char c : whole + fraction) digits.MultiplySmall(10).AddSmall(static_cast<std::uint32_t>(c - '0'));
  const int scale = exponent - static_cast<int>(fraction.size());
  exact::Rational value{negative, digits, exact::BigUint(1)};
  if (scale >= 0) {
    value.num = digits;
    for (int i = 0; i < scale; ++i) value.num.MultiplySmall(10);
  } else {
    value.den = exact::Power(10, -scale);
  }

  // Full-width forms for some characters, blanks before, junk after.
  std::string text;
  for (int i = static_cast<int>(rng() % 3); i > 0; --i) text += rng() % 2 ? " " : "\xA1\xA1";
  for (char c : number) {
    if (rng() % 5 == 0) {
      text += '\xA3';
      text += static_cast<char>(c + 0x80);
    } else {
      text += c;
    }
  }
  static const char* const kJunk[] = {"", "", "abc", "元", ",5", " 7", "e", "e+", "-3", "\xA3", "\x81\x30"};
  const std::string junk = kJunk[rng() % 11];
  // "e" followed by digits would extend the number; the junk list avoids that
  // except after an exponent, where a second "e" cannot continue it.
  text += junk;
  return {text, value, true};
}

TEST(TextToNumber, AgreesWithTheExactReference) {
  auto rng = testing::Generator(3);
  const int cases = testing::SweepCases();
  int failures = 0;
  for (int i = 0; i < cases && failures < 10; ++i) {
    const RandomText t = MakeText(rng);
    const double want = exact::ToDouble(t.value);
    const double got = TextToNumber(t.text);
    if (Bits(got) != Bits(want)) {
      ++failures;
      ADD_FAILURE() << "[" << t.text << "]: got " << Hex(got) << ", expected " << Hex(want);
    }
  }
}

// Exact midpoints between neighbouring doubles, written out in full: correct
// rounding sends each to the even neighbour, and a hair above or below it to
// the nearer one.
TEST(TextToNumber, RoundsMidpointsToEven) {
  auto rng = testing::Generator(4);
  const int cases = testing::SweepCases() / 50;
  for (int i = 0; i < cases; ++i) {
    std::uint64_t b;
    do b = rng() & 0x7FFFFFFFFFFFFFFEu; while (b >= 0x7FEFFFFFFFFFFFFEu);
    const double lower = FromBits(b), upper = FromBits(b + 1);
    // midpoint = (lower + upper) / 2 exactly: (2m+1) * 2^(e-1)
    const exact::Parts p = exact::Decompose(lower);
    exact::BigUint m(2 * p.m + 1);
    const int e = p.e - 1;
    std::string digits;
    int point;
    if (e >= 0) {
      m.ShiftLeft(e);
      digits = m.ToDecimal();
      point = 0;
    } else {
      for (int k = 0; k < -e; ++k) m.MultiplySmall(5);
      digits = m.ToDecimal();
      point = -e;
    }
    const std::string text = digits + "e-" + std::to_string(point);
    const double even = (b & 1) == 0 ? lower : upper;
    ASSERT_EQ(Bits(TextToNumber(text)), Bits(even)) << text;
    ASSERT_EQ(Bits(TextToNumber(digits + "1e-" + std::to_string(point + 1))), Bits(upper)) << text;
    std::string below = digits;
    std::size_t k = below.size();
    while (below[k - 1] == '0') below[--k] = '9';
    --below[k - 1];
    ASSERT_EQ(Bits(TextToNumber(below + "9e-" + std::to_string(point + 1))), Bits(lower)) << text;
  }
}

TEST(ReadLeadingNumber, DoesNotFoldFullWidthForms) {
  EXPECT_EQ(Bits(ReadLeadingNumber("\xA3\xB1\xA3\xB2")), Bits(0.0));
  EXPECT_EQ(Bits(ReadLeadingNumber("12\xA3\xB3")), Bits(12.0));
  EXPECT_EQ(Bits(ReadLeadingNumber("\xA1\xA1" "7")), Bits(0.0));  // not white space here
  EXPECT_EQ(Bits(ReadLeadingNumber(" 7")), Bits(7.0));
  EXPECT_EQ(Bits(ReadLeadingNumber("-0")), Bits(-0.0));
  EXPECT_EQ(Bits(ReadLeadingNumber("2d2")), Bits(200.0));
  EXPECT_EQ(Bits(ReadLeadingNumber("5\xA3")), Bits(5.0));
}

}  // namespace
}  // namespace quvenda
