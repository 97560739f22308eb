// The fields' editing rules that every shell applies: the typed filter over
// code points, the first line of a paste, and caret steps and deletions that
// take a surrogate pair whole.

#include "entry/field.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

namespace quvenda {
namespace {

// U+1F600, a character beyond the BMP: two UTF-16 units.
constexpr std::u16string_view kEmoji = u"\U0001F600";

// Built by appending: GCC 12 at -O3 takes operator+ on these short strings
// for an overlapping copy (a false -Wrestrict).
std::u16string Join(std::initializer_list<std::u16string_view> parts) {
  std::u16string joined;
  for (std::u16string_view part : parts) joined.append(part);
  return joined;
}

std::string Show(std::u16string_view text) {
  std::string shown;
  for (char16_t unit : text) {
    if (unit >= 0x20 && unit < 0x7F) {
      shown += static_cast<char>(unit);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%04X>", static_cast<unsigned>(unit));
      shown += hex;
    }
  }
  return shown;
}

struct TypedCase {
  InputMode mode;
  std::u16string_view typed;
  std::u16string_view kept;
};

TEST(KeepTyped, KeepsWhatTheModeTakesCharacterByCharacter) {
  const std::u16string emoji_in_text = Join({u"a", kEmoji, u"1"});
  const TypedCase cases[] = {
      {InputMode::IntegerText, u"12-3", u"12-3"},
      {InputMode::IntegerText, u"1.5e3", u"153"},
      {InputMode::IntegerText, u"\uFF11\uFF12", u""},  // full-width digits are no digits
      {InputMode::IntegerText, u"充值5", u"5"},  // a GBK character, both of whose bytes fail
      {InputMode::DoubleNumber, u"-0.25", u"-0.25"},
      {InputMode::DoubleNumber, u"1,5 d3", u"153"},
      {InputMode::DoubleNumber, emoji_in_text, u"1"},  // a pair vanishes whole
      {InputMode::DoubleNumber, u"\x08\x16", u"\x08\x16"},  // Backspace, Ctrl+V
      {InputMode::Normal, emoji_in_text, emoji_in_text},
      {InputMode::Normal, u"充值 a.-", u"充值 a.-"},
      {InputMode::Normal, u"", u""},
  };
  for (const TypedCase& c : cases) {
    EXPECT_EQ(Show(KeepTyped(c.mode, c.typed)), Show(c.kept))
        << "mode " << static_cast<int>(c.mode) << ", typed " << Show(c.typed);
  }
}

TEST(KeepTyped, ALoneSurrogateIsJudgedByItsUnit) {
  const std::u16string high(1, u'\xD83D'), low(1, u'\xDE00');
  EXPECT_EQ(KeepTyped(InputMode::IntegerText, Join({high, u"7", low})), u"7");
  EXPECT_EQ(KeepTyped(InputMode::Normal, Join({low, high})), Join({low, high}));
  EXPECT_EQ(KeepTyped(InputMode::Normal, Join({u"7", high})), Join({u"7", high}));
}

TEST(FirstLine, EndsAtTheFirstLineBreakOrNul) {
  const struct {
    std::u16string_view pasted, first;
  } cases[] = {
      {u"123", u"123"},
      {u"12\r\n34", u"12"},
      {u"12\n34\r", u"12"},
      {u"\r\n12", u""},
      {std::u16string_view(u"4\0" u"56", 4), u"4"},
      {u"a\tb c", u"a\tb c"},  // tabs and blanks stay
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(FirstLine(c.pasted)), Show(c.first)) << Show(c.pasted);
}

// "x😀y": x at 0, the pair at 1..3, y at 3, the end at 4.
const std::u16string kText = Join({u"x", kEmoji, u"y"});

TEST(CaretStep, StepsOverAPairWholeAndStopsAtTheEnds) {
  const struct {
    int at, direction, to;
  } cases[] = {
      {0, -1, 0}, {0, +1, 1}, {1, +1, 3}, {3, -1, 1},
      {3, +1, 4}, {4, +1, 4}, {4, -1, 3}, {1, -1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CaretStep(kText, c.at, c.direction), c.to) << c.at << " by " << c.direction;
  }
  EXPECT_EQ(CaretStep(u"", 0, +1), 0);
  EXPECT_EQ(CaretStep(u"", 0, -1), 0);
}

TEST(OutOfPair, MovesOnlyAPositionInsideAPairOnInItsDirection) {
  EXPECT_TRUE(SplitsPair(kText, 2));
  for (int at : {0, 1, 3, 4, -1, 9}) EXPECT_FALSE(SplitsPair(kText, at)) << at;
  EXPECT_EQ(OutOfPair(kText, 2, +1), 3);
  EXPECT_EQ(OutOfPair(kText, 2, -1), 1);
  EXPECT_EQ(OutOfPair(kText, 1, -1), 1);
  EXPECT_EQ(OutOfPair(kText, 3, +1), 3);
  // Two halves the wrong way round are no pair.
  EXPECT_FALSE(SplitsPair(u"\xDE00\xD83D", 1));
}

TEST(DeletedByKey, BackspaceAndDeleteTakeAPairWhole) {
  const struct {
    int caret, direction;
    TextRange removed;
  } cases[] = {
      {3, -1, {1, 3}},  // Backspace after the pair: both halves
      {1, +1, {1, 3}},  // Delete before it: both halves
      {1, -1, {0, 1}},
      {3, +1, {3, 4}},
      {0, -1, {0, 0}},  // nothing before the start
      {4, +1, {4, 4}},  // nor after the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DeletedByKey(kText, c.caret, c.direction), c.removed)
        << c.caret << " by " << c.direction;
  }
}

}  // namespace
}  // namespace quvenda
