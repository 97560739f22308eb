// The fields' character filter and focus-loss rewrite.

#include "entry/input_mode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "calc/numeric_text.h"
#include "entry/field.h"

namespace quvenda {
namespace {

using Result = std::optional<std::string>;

// --- AcceptsTypedChar ----------------------------------------------------

std::set<int> ControlCodes() {
  std::set<int> codes;
  for (int c = 0; c < 32; ++c) codes.insert(c);
  return codes;
}

TEST(AcceptsTypedChar, EveryByteInTheThreeModes) {
  std::set<int> integer = ControlCodes();
  integer.insert({'-', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
  std::set<int> decimal = integer;
  decimal.insert('.');
  for (int code = 0; code <= 255; ++code) {
    SCOPED_TRACE(code);
    EXPECT_TRUE(AcceptsTypedChar(InputMode::Normal, code));
    EXPECT_EQ(AcceptsTypedChar(InputMode::IntegerText, code), integer.count(code) == 1);
    EXPECT_EQ(AcceptsTypedChar(InputMode::DoubleNumber, code), decimal.count(code) == 1);
  }
}

TEST(AcceptsTypedChar, EditingCommandsPassEveryNumericMode) {
  // Backspace, Enter, Tab, Esc, Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z.
  for (int code : {8, 13, 9, 27, 3, 22, 24, 26}) {
    EXPECT_TRUE(AcceptsTypedChar(InputMode::IntegerText, code)) << code;
    EXPECT_TRUE(AcceptsTypedChar(InputMode::DoubleNumber, code)) << code;
  }
}

TEST(AcceptsTypedChar, CodesBeyondOneByteAreNotDigits) {
  // A platform that delivers characters as Unicode code points: full-width
  // digits and Chinese characters are no digits, and no negative code is a
  // control character.
  for (int code : {0xFF10, 0xFF0D, 0xFF0E, 0x4E00, 256 + '5', -1, -256 + '5'}) {
    EXPECT_FALSE(AcceptsTypedChar(InputMode::IntegerText, code)) << code;
    EXPECT_FALSE(AcceptsTypedChar(InputMode::DoubleNumber, code)) << code;
    EXPECT_TRUE(AcceptsTypedChar(InputMode::Normal, code)) << code;
  }
}

// --- NormaliseOnFocusLoss ------------------------------------------------

struct NormaliseRow {
  std::string before;
  Result after;  // nothing: the text is left as it is
};

TEST(NormaliseOnFocusLoss, RateFieldRewrites) {
  const std::vector<NormaliseRow> rows = {
      {"0.50", "0.5"},
      {"5.", "5"},
      {".5", "0.5"},
      {"-0.25", std::nullopt},
      {"1.2.3", "1.2"},
      {"1-2", "1"},
      {"0.00001", "1e-005"},
      {"0.0001", std::nullopt},
      {"12345678901234", "1.234567890123e+013"},
      {"1234567890123", std::nullopt},
      {"1.23456789012345", "1.234567890123"},
      {"0", ""},
      {"0.000", ""},
      {"-", ""},
      {".", ""},
      {"abc", ""},
      {" 7", "7"},
      {"12abc", "12"},
      {"2d2", "200"},
      {"\xA3\xB1\xA3\xB2", ""},  // full-width 12: no folding, no number
      {"-0", ""},
      // Beyond the range of a double: left as typed, because "1.#INF" would
      // read back as 1 in the calculation and on the next focus loss.
      {"1e999", std::nullopt},
      {"-1e999", std::nullopt},
      {"1e999 ", std::nullopt},
      {"0.1e310", std::nullopt},
      {"1.7976931348623157e308", "1.797693134862e+308"},  // the largest double is a number
      {"1.797693134862316e308", std::nullopt},            // just past it rounds to infinity
      {"", std::nullopt},
      // More of the same rules.
      {"\t\n 3.5", "3.5"},
      {"1e-400", ""},
      {"3\xA3\xB4", "3"},  // a full-width digit ends the number
      {"+5", "5"},
      {"- 5", ""},  // a blank between sign and digits: no number
      {"1e", "1"},
      {"1e+", "1"},
      {"1E2", "100"},
      {"0.1e1", "1"},
      {"100", std::nullopt},
      {"-3", std::nullopt},
      {"1e-005", std::nullopt},  // its own output stays as it is
      // Deep in the subnormals a double holds fewer than 13 digits: a power
      // of ten written there reads as a double just below it, whose text is
      // then the one that stays.
      {"-1.00000000000044e-311", "-1e-311"},
      {"-1e-311", "-9.999999999999e-312"},
      {"-9.999999999999e-312", std::nullopt},
  };
  for (const NormaliseRow& row : rows) {
    EXPECT_EQ(NormaliseOnFocusLoss(InputMode::DoubleNumber, row.before), row.after)
        << "text before: \"" << row.before << "\"";
  }
}

TEST(NormaliseOnFocusLoss, OtherModesNeverRewrite) {
  for (const char* text : {"0.50", "abc", "-5-", "0", "", "1e999", " 7"}) {
    EXPECT_EQ(NormaliseOnFocusLoss(InputMode::Normal, text), std::nullopt) << text;
    EXPECT_EQ(NormaliseOnFocusLoss(InputMode::IntegerText, text), std::nullopt) << text;
    // Values of the setting that name modes no field has rewrite nothing either.
    EXPECT_EQ(NormaliseOnFocusLoss(static_cast<InputMode>(11), text), std::nullopt) << text;
  }
}

#ifdef QUVENDA_LONG_TESTS
constexpr int kRandomCases = 10'000'000;
#else
constexpr int kRandomCases = 100'000;
#endif

// Random ASCII texts, weighted towards what reads as a number.
std::string RandomText(std::mt19937_64& rng) {
  static constexpr std::string_view kNumberish = "0123456789012345678900000.....---++eEdD  \t";
  std::uniform_int_distribution<int> length(0, 24);
  std::uniform_int_distribution<std::size_t> pick(0, kNumberish.size() - 1);
  std::uniform_int_distribution<int> any(0, 127);
  std::uniform_int_distribution<int> percent(0, 99);
  std::string text;
  const int n = length(rng);
  for (int i = 0; i < n; ++i) {
    text += percent(rng) < 90 ? kNumberish[pick(rng)] : static_cast<char>(any(rng));
  }
  return text;
}

TEST(NormaliseOnFocusLoss, AgreesWithTheConversionsOnAsciiTexts) {
  // On ASCII text there is nothing to fold, so the field's own reading must
  // agree with the calculation's.
  std::mt19937_64 rng(20261212);
  int rewrites = 0;
  int out_of_range = 0;
  for (int i = 0; i < kRandomCases; ++i) {
    const std::string text = RandomText(rng);
    const double value = TextToNumber(text);
    if (!std::isfinite(value)) ++out_of_range;
    std::string expected = std::isfinite(value) ? NumberToText(value) : text;
    if (expected == "0") expected.clear();
    const Result got = NormaliseOnFocusLoss(InputMode::DoubleNumber, text);
    if (expected == text) {
      ASSERT_EQ(got, std::nullopt) << "text: \"" << text << "\"";
    } else {
      ASSERT_EQ(got, expected) << "text: \"" << text << "\"";
      ++rewrites;
    }
  }
  // The generator must reach both outcomes to be worth anything.
  EXPECT_GT(rewrites, kRandomCases / 10);
  EXPECT_LT(rewrites, kRandomCases);
  EXPECT_GT(out_of_range, 0);
  std::printf("%d texts, %d rewritten, %d beyond the range of a double\n", kRandomCases, rewrites,
              out_of_range);
}

TEST(NormaliseOnFocusLoss, FullWidthTextIsReadUnlikeTheCalculation) {
  // The calculation folds full-width forms, the rate field does not.
  const std::string full_width_1_5 = "\xA3\xB1\xA3\xAE\xA3\xB5";
  EXPECT_EQ(TextToNumber(full_width_1_5), 1.5);
  EXPECT_EQ(NormaliseOnFocusLoss(InputMode::DoubleNumber, full_width_1_5), "");
}

// --- FocusLossRewrite ----------------------------------------------------

struct RewriteRow {
  std::string before;
  int selection_start;
  std::optional<std::string> text;
  int caret;
};

TEST(FocusLossRewrite, CaretStaysWhereTheSelectionBeganClampedToTheNewText) {
  const std::vector<RewriteRow> rows = {
      {"0.500", 5, "0.5", 3},  // the caret at the end stays at the end
      {"0.500", 1, "0.5", 1},
      {"0.500", 0, "0.5", 0},
      {"12345678901234", 14, "1.234567890123e+013", 14},  // a longer text keeps the place
      {"abc", 2, "", 0},
      {"0.50", -3, "0.5", 0},
      {"0.50", 1000, "0.5", 3},
      {"-0.25", 3, std::nullopt, 0},
  };
  for (const RewriteRow& row : rows) {
    SCOPED_TRACE(row.before + " at " + std::to_string(row.selection_start));
    const std::optional<FieldRewrite> rewrite =
        FocusLossRewrite(InputMode::DoubleNumber, row.before, row.selection_start);
    ASSERT_EQ(rewrite.has_value(), row.text.has_value());
    if (!rewrite) continue;
    EXPECT_EQ(rewrite->text, *row.text);
    EXPECT_EQ(rewrite->caret, row.caret);
  }
}

TEST(FocusLossRewrite, IntegerAndNormalFieldsAreNeverRewritten) {
  EXPECT_EQ(FocusLossRewrite(InputMode::IntegerText, "-5-", 3), std::nullopt);
  EXPECT_EQ(FocusLossRewrite(InputMode::Normal, "0.50", 0), std::nullopt);
}

}  // namespace
}  // namespace quvenda
