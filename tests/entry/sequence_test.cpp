// The work flow as sequences of operations on the window: each scenario sets
// up the fields and the focus, sends input through the event layer as a shell
// would, and compares the whole log with the expected one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/calculate.h"
#include "fake_form.h"

namespace quvenda::testing {
namespace {

using Log = std::vector<std::string>;
using enum Control;

// Virtual-key codes as the event layer receives them: Enter and Down move on from an input field,
// Tab cycles the focus and Esc asks for the window to close.
constexpr int kEnter = 13;
constexpr int kDown = 40;
constexpr int kTab = 9;
constexpr int kEsc = 27;

// --- Enter and Down in the three input fields ---------------------------

struct MoveOnCase {
  // The control that holds the focus when the key goes down; Start puts the focus there.
  Control from;
  Log expected;  // after the key-down entry
  // The texts of TopUp, Bonus, Rate and Result in that order, the same order Start takes them and
  // Fields returns them.
  std::array<std::string, 4> fields_after;
  // For the two field cases this is the next field; for Rate it is the Calculate button, which
  // holds no text and so is not emptied.
  Control focus_after;
};

// Builds the line the log gets when a key reaches a control, for example Enter with Shift on TopUp
// gives "KeyDown(编辑框1, 13, 2)"; the modifiers appear as the number passed.
std::string KeyDownEntry(Control c, int key, int modifiers) {
  return "KeyDown(" + std::string(Name(c)) + ", " + std::to_string(key) + ", " +
         std::to_string(modifiers) + ")";
}

// Leaving Bonus logs no Rewrite because Bonus has no focus-loss rewrite, and entering Rate empties
// its "0.50" before anything could rewrite it.
TEST(MoveOn, EnterAndDownMoveOnWhateverTheModifiers) {
  // Fields before: 100 / 55 / 0.50 / 0.8; the field left keeps its text, the
  // next one is emptied, and leaving the rate field rewrites it.
  const std::vector<MoveOnCase> targets = {
      {
          TopUp,
          {
              "GiveFocus(编辑框2)",
              "LostFocus(编辑框1)",
              "GotFocus(编辑框2)",
              "WriteContent(编辑框2, \"\")",
              "ContentChanged(编辑框2)",
          },
          {"100", "", "0.50", "0.8"},
          Bonus,
      },
      {
          Bonus,
          {
              "GiveFocus(编辑框3)",
              "LostFocus(编辑框2)",
              "GotFocus(编辑框3)",
              "WriteContent(编辑框3, \"\")",
              "ContentChanged(编辑框3)",
          },
          {"100", "55", "", "0.8"},
          Rate,
      },
      {
          Rate,
          {
              "GiveFocus(计算按钮)",
              "Rewrite(编辑框3, \"0.5\", caret 3)",
              "ContentChanged(编辑框3)",
              "LostFocus(编辑框3)",
              "GotFocus(计算按钮)",
          },
          {"100", "55", "0.5", "0.8"},
          Calculate,
      },
  };
  for (const MoveOnCase& target : targets) {
    for (int key : {kEnter, kDown}) {
      // Four modifier states times two keys: all eight runs per field must give the same log apart
      // from the KeyDown line, so moving on ignores the modifiers.
      for (int modifiers : {0, kModShift, kModCtrl, kModAlt}) {
        SCOPED_TRACE(std::string(Name(target.from)) + " key " + std::to_string(key) +
                     " modifiers " + std::to_string(modifiers));
        // A new window for each run keeps log, focus and texts from one run out of the next.
        Window w;
        w.Start(target.from, {"100", "55", "0.50", "0.8"});
        EXPECT_FALSE(w.Key(key, modifiers)) << "the key goes on to the control";
        // The KeyDown entry is built here from the key and modifiers of this run and put in front,
        // so one expected list in the table serves every run.
        Log expected{KeyDownEntry(target.from, key, modifiers)};
        expected.insert(expected.end(), target.expected.begin(), target.expected.end());
        // The whole log is compared, so order counts: the Rate rewrite must come after GiveFocus
        // and before LostFocus.
        EXPECT_TRUE(SameLog(expected, w.form.log));
        EXPECT_EQ(w.Fields(), target.fields_after);
        EXPECT_EQ(w.form.focus, target.focus_after);
      }
    }
  }
}

// Keys other than Enter, Down, Tab and Esc log only their KeyDown and change neither a text nor
// the focus.
TEST(MoveOn, OtherKeysInTheFieldsDoNothing) {
  for (Control from : {TopUp, Bonus, Rate}) {
    for (int key : {kVkSpace, 38 /* up */, 39 /* right */, 46 /* delete */, 48, 65, 108, 112}) {
      Window w;
      w.Start(from, {"100", "55", "0.50", "0.8"});
      EXPECT_FALSE(w.Key(key));
      EXPECT_TRUE(SameLog({KeyDownEntry(from, key, 0)}, w.form.log));
      EXPECT_EQ(w.Fields(), (std::array<std::string, 4>{"100", "55", "0.50", "0.8"}));
      EXPECT_EQ(w.form.focus, from);
    }
  }
}

// Typing four characters leaves the caret at 4; the rewrite to "0.5" clamps it to the new length,
// 3.
TEST(MoveOn, RateWrittenAs050BecomesHalfWhenEnterMovesOn) {
  Window w;
  w.Start(Rate);
  w.Type("0.50");
  EXPECT_EQ(w.form.Text(Rate), "0.50");
  w.Key(kEnter);
  EXPECT_TRUE(SameLog(
      {
          "KeyDown(编辑框3, 13, 0)",
          "GiveFocus(计算按钮)",
          "Rewrite(编辑框3, \"0.5\", caret 3)",
          "ContentChanged(编辑框3)",
          "LostFocus(编辑框3)",
          "GotFocus(计算按钮)",
      },
      w.form.log));
  EXPECT_EQ(w.form.Text(Rate), "0.5");
  EXPECT_EQ(w.form.SelectionStart(Rate), 3);
}

// "-0.25" is already in the rate field's own form, so there is no Rewrite entry and the caret set
// to 2 is left there.
TEST(MoveOn, RateThatIsAlreadyNormalIsLeftAlone) {
  Window w;
  w.Start(Rate, {"", "", "-0.25", ""});
  w.form.SelectionStart(Rate) = 2;
  w.Key(kDown);
  EXPECT_TRUE(SameLog(
      {
          "KeyDown(编辑框3, 40, 0)",
          "GiveFocus(计算按钮)",
          "LostFocus(编辑框3)",
          "GotFocus(计算按钮)",
      },
      w.form.log));
  EXPECT_EQ(w.form.SelectionStart(Rate), 2) << "no rewrite, caret untouched";
}

// The first Enter leaves Rate without a rewrite, as text beyond the range of a double is kept as
// typed; the second Enter on the button calculates with it read as infinity.
TEST(MoveOn, ARateBeyondTheRangeOfADoubleIsLeftAsTypedAndCalculatedAsShown) {
  Window w;
  w.Start(Rate, {"100", "20", "1e999", ""});
  w.Key(kEnter);
  w.Key(kEnter);
  EXPECT_TRUE(SameLog(
      {
          "KeyDown(编辑框3, 13, 0)",
          "GiveFocus(计算按钮)",
          "LostFocus(编辑框3)",
          "GotFocus(计算按钮)",
          "KeyDown(计算按钮, 13, 0)",
          "ReadContent(编辑框1) → \"100\"",
          "ReadContent(编辑框2) → \"20\"",
          "ReadContent(编辑框3) → \"1e999\"",
          "WriteContent(编辑框4, \"1.#INF\")",  // 100 ÷ (120 ÷ ∞)
          "ContentChanged(编辑框4)",
          "AnnounceResult(编辑框4)",
      },
      w.form.log));
}

// The typed "-" and "5" pass the integer filter, and an integer field has no focus-loss rewrite,
// so the text stays "-5-" even though it is no number.
TEST(MoveOn, IntegerFieldsKeepWhatWasTypedWhenLeft) {
  Window w;
  w.Start(Bonus);
  w.Type("-5-");
  w.Key(kEnter);
  EXPECT_EQ(w.form.Text(Bonus), "-5-");
  EXPECT_EQ(w.form.focus, Rate);
}

// Moving on by Enter empties the field it lands in, so Bonus loses "300" and its caret starts at
// 0.
TEST(MoveOn, EnterIntoAFieldThatHoldsAValueDiscardsIt) {
  Window w;
  w.Start(TopUp, {"7", "300", "", ""});
  w.Key(kEnter);
  EXPECT_EQ(w.form.Text(Bonus), "");
  EXPECT_EQ(w.form.SelectionStart(Bonus), 0);
}

// --- 计算按钮 --------------------------------------------------------------

TEST(CalculateButton, EnterCalculatesWithoutClickAndKeepsTheFocus) {
  // Enter on the button calculates without any Clicked entry and keeps the focus there: 100 ÷
  // ((100 + 20) ÷ 1) gives 0.8333333333333.
  Window w;
  w.Start(Calculate, {"100", "20", "1", ""});
  EXPECT_FALSE(w.Key(kEnter));
  const Log once{"KeyDown(计算按钮, 13, 0)",
                 "ReadContent(编辑框1) → \"100\"",
                 "ReadContent(编辑框2) → \"20\"",
                 "ReadContent(编辑框3) → \"1\"",
                 "WriteContent(编辑框4, \"0.8333333333333\")",
                 "ContentChanged(编辑框4)",
                 "AnnounceResult(编辑框4)"};
  EXPECT_TRUE(SameLog(once, w.form.log));
  EXPECT_EQ(w.form.focus, Calculate);

  // Every further Enter calculates again, the inputs untouched.
  w.form.log.clear();
  // The log was cleared first, so the same seven entries must come again exactly, and the three
  // input texts stay as they were.
  w.Key(kEnter);
  EXPECT_TRUE(SameLog(once, w.form.log));
  EXPECT_EQ(w.Fields(), (std::array<std::string, 4>{"100", "20", "1", "0.8333333333333"}));
}

TEST(CalculateButton, DownAndOtherKeysDoNothing) {
  // Down only moves on from the input fields; on the button it, like Space, Up and key 48, logs
  // just its KeyDown.
  for (int key : {kDown, kVkSpace, 38, 48}) {
    Window w;
    w.Start(Calculate, {"100", "20", "1", ""});
    EXPECT_FALSE(w.Key(key));
    EXPECT_TRUE(SameLog({KeyDownEntry(Calculate, key, 0)}, w.form.log));
  }
}

// Shift, Ctrl and Alt with Enter on the button still give the same result, 100 ÷ (120 ÷ 1).
TEST(CalculateButton, ModifiedEnterCalculatesToo) {
  for (int modifiers : {kModShift, kModCtrl, kModAlt}) {
    Window w;
    w.Start(Calculate, {"100", "20", "1", ""});
    w.Key(kEnter, modifiers);
    EXPECT_EQ(w.form.Text(Result), "0.8333333333333");
  }
}

// The press on the button logs no GiveFocus; the Rate rewrite and the focus change come before
// Clicked, so the calculation reads "0.5": 100 ÷ (120 ÷ 0.5) = 100 ÷ 240 = 0.4166666666667.
TEST(CalculateButton, ClickAfterTheRateFieldRewritesTheRateFirst) {
  Window w;
  w.Start(Rate, {"100", "20", "0.50", ""});
  w.ClickButton(Calculate);
  EXPECT_TRUE(SameLog(
      {
          "LeftButtonDown(计算按钮, 0)",
          "Rewrite(编辑框3, \"0.5\", caret 3)",
          "ContentChanged(编辑框3)",
          "LostFocus(编辑框3)",
          "GotFocus(计算按钮)",
          "Clicked(计算按钮)",
          "ReadContent(编辑框1) → \"100\"",
          "ReadContent(编辑框2) → \"20\"",
          "ReadContent(编辑框3) → \"0.5\"",
          "WriteContent(编辑框4, \"0.4166666666667\")",
          "ContentChanged(编辑框4)",
          "AnnounceResult(编辑框4)",
      },
      w.form.log));
}

// Space down is passed on without effect; Clicked is raised here by hand in place of the button's
// own click on release, and it alone starts the calculation.
TEST(CalculateButton, SpaceClicksOnReleaseAfterAnIgnoredKeyDown) {
  Window w;
  w.Start(Calculate, {"100", "20", "1", ""});
  w.Key(kVkSpace);
  w.layer.RaiseEvent(Calculate, Event::Clicked);
  EXPECT_TRUE(SameLog(
      {
          "KeyDown(计算按钮, 32, 0)",
          "Clicked(计算按钮)",
          "ReadContent(编辑框1) → \"100\"",
          "ReadContent(编辑框2) → \"20\"",
          "ReadContent(编辑框3) → \"1\"",
          "WriteContent(编辑框4, \"0.8333333333333\")",
          "ContentChanged(编辑框4)",
          "AnnounceResult(编辑框4)",
      },
      w.form.log));
}

// --- Calculate on its own ------------------------------------------------

struct CalculateCase {
  // The TopUp, Bonus and Rate texts in that order.
  std::array<std::string, 3> inputs;
  // The text expected in Result afterwards, as NumberToText writes it.
  std::string shown;
};

TEST(Calculate, ReadsThreeFieldsInOrderThenWritesTheResultOnce) {
  // Empty and unreadable text reads as 0: "0", "0", "3" gives 0 ÷ (0 ÷ 3) = 0 ÷ 0, shown as
  // "-1.#IND"; an empty rate gives 100 ÷ (120 ÷ 0) = 0; "100", "-100", "2" gives 100 ÷ 0,
  // "1.#INF"; "12abc" reads as 12, so 12 ÷ (12 ÷ 1) = 1.
  const std::vector<CalculateCase> cases = {
      {{"100", "20", "1"}, "0.8333333333333"},
      {{"", "", ""}, "-1.#IND"},
      {{"", "20", "1"}, "0"},  // no top-up
      {{"0", "0", "3"}, "-1.#IND"},
      {{"100", "20", ""}, "0"},  // no rate
      {{"100", "-100", "2"}, "1.#INF"},
      {{"-100", "100", "2"}, "-1.#INF"},
      {{"12abc", "", "1"}, "1"},  // pasted letters read as they stand
  };
  for (const CalculateCase& c : cases) {
    SCOPED_TRACE(c.inputs[0] + " / " + c.inputs[1] + " / " + c.inputs[2]);
    Window w;
    // Result starts as "old" so the write is a visible replacement, and the focus sits on Bonus so
    // a focus change would show.
    w.Start(Bonus, {c.inputs[0], c.inputs[1], c.inputs[2], "old"});
    // Qualified because "using enum Control" makes the bare name Calculate mean the control, not
    // the function.
    quvenda::Calculate(w.form);
    EXPECT_TRUE(SameLog(
        {
            "ReadContent(编辑框1) → " + Quoted(c.inputs[0]),
            "ReadContent(编辑框2) → " + Quoted(c.inputs[1]),
            "ReadContent(编辑框3) → " + Quoted(c.inputs[2]),
            "WriteContent(编辑框4, " + Quoted(c.shown) + ")",
            "ContentChanged(编辑框4)",
            "AnnounceResult(编辑框4)",
        },
        w.form.log));
    EXPECT_EQ(w.form.focus, Bonus) << "Calculate never moves the focus";
  }
}

// --- a press into a field ------------------------------------------------

TEST(Press, LeftButtonDownEmptiesAnInputFieldBeforeTheFieldSeesIt) {
  // Each input field is pressed while TopUp has the focus, with Shift held, which the log shows as
  // modifier 2.
  for (Control field : {TopUp, Bonus, Rate}) {
    Window w;
    w.Start(TopUp, {"100", "20", "0.5", "0.8"});
    // The press is not consumed, so the field still gets it after the handler has emptied it.
    EXPECT_FALSE(w.Press(field, kModShift));
    const std::string name(Name(field));
    EXPECT_TRUE(SameLog(
        {
            "LeftButtonDown(" + name + ", 2)",
            "WriteContent(" + name + ", \"\")",
            "ContentChanged(" + name + ")",
        },
        w.form.log));
    EXPECT_EQ(w.form.Text(field), "");
    EXPECT_EQ(w.form.focus, TopUp)
        << "the handler leaves the focus to the field's own processing";
    // The result field is not touched by a press into an input field.
    EXPECT_EQ(w.form.Text(Result), "0.8");
  }
}

// Only the three input fields are emptied on a press; the result field logs just the press.
TEST(Press, LeftButtonDownOnTheResultFieldEmptiesNothing) {
  Window w;
  w.Start(TopUp, {"100", "20", "0.5", "0.8"});
  EXPECT_FALSE(w.Press(Result));
  EXPECT_TRUE(SameLog({"LeftButtonDown(编辑框4, 0)"}, w.form.log));
  EXPECT_EQ(w.Fields(), (std::array<std::string, 4>{"100", "20", "0.5", "0.8"}));
}

// --- 清除按钮 --------------------------------------------------------------

TEST(Clear, EmptiesTheFourFieldsInOrderWithoutMovingTheFocus) {
  // Clicked raised straight on the focused button empties the four fields in order TopUp, Bonus,
  // Rate, Result, each write followed by its ContentChanged.
  Window w;
  w.Start(Clear, {"100", "20", "0.5", "0.4166666666667"});
  w.layer.RaiseEvent(Clear, Event::Clicked);
  EXPECT_TRUE(SameLog(
      {
          "Clicked(清除按钮)",
          "WriteContent(编辑框1, \"\")",
          "ContentChanged(编辑框1)",
          "WriteContent(编辑框2, \"\")",
          "ContentChanged(编辑框2)",
          "WriteContent(编辑框3, \"\")",
          "ContentChanged(编辑框3)",
          "WriteContent(编辑框4, \"\")",
          "ContentChanged(编辑框4)",
      },
      w.form.log));
  EXPECT_EQ(w.form.focus, Clear);
  // A value-initialised array holds four empty strings, so every field must be empty.
  EXPECT_EQ(w.Fields(), (std::array<std::string, 4>{}));
}

// The Rate rewrite to "0.5" still happens when the focus leaves, before Clicked, even though the
// field is emptied a moment later.
TEST(Clear, ClickingTheButtonFromAFieldTakesTheFocusThenEmpties) {
  Window w;
  w.Start(Rate, {"100", "20", "0.50", "x"});
  w.ClickButton(Clear);
  EXPECT_TRUE(SameLog(
      {
          "LeftButtonDown(清除按钮, 0)",
          "Rewrite(编辑框3, \"0.5\", caret 3)",
          "ContentChanged(编辑框3)",
          "LostFocus(编辑框3)",
          "GotFocus(清除按钮)",
          "Clicked(清除按钮)",
          "WriteContent(编辑框1, \"\")",
          "ContentChanged(编辑框1)",
          "WriteContent(编辑框2, \"\")",
          "ContentChanged(编辑框2)",
          "WriteContent(编辑框3, \"\")",
          "ContentChanged(编辑框3)",
          "WriteContent(编辑框4, \"\")",
          "ContentChanged(编辑框4)",
      },
      w.form.log));
  EXPECT_EQ(w.form.focus, Clear);
}

// Unlike the Calculate button, Enter on Clear is passed on with no effect.
TEST(Clear, EnterOnTheClearButtonDoesNothing) {
  Window w;
  w.Start(Clear, {"100", "20", "0.5", "1"});
  EXPECT_FALSE(w.Key(kEnter));
  EXPECT_TRUE(SameLog({"KeyDown(清除按钮, 13, 0)"}, w.form.log));
  EXPECT_EQ(w.Fields(), (std::array<std::string, 4>{"100", "20", "0.5", "1"}));
}

// --- Tab and Shift+Tab ---------------------------------------------------

TEST(Tab, CyclesForwardThroughTheSixTabStopsWithoutEmptying) {
  // Six Tab stops in the order TopUp, Bonus, Rate, Calculate, Result, Clear, so six presses come
  // back to TopUp; Tab empties no field, and leaving Rate rewrites "5." to "5" with the caret
  // clamped to 1.
  Window w;
  w.Start(TopUp, {"100", "20", "5.", "0.8"});
  // Key returns true when the layer consumes the key, so the control never sees a Tab.
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(w.Key(kTab)) << "Tab is consumed";
  EXPECT_TRUE(SameLog(
      {
          "GiveFocus(编辑框2)",      "LostFocus(编辑框1)",
          "GotFocus(编辑框2)",       "GiveFocus(编辑框3)",
          "LostFocus(编辑框2)",      "GotFocus(编辑框3)",
          "GiveFocus(计算按钮)",     "Rewrite(编辑框3, \"5\", caret 1)",
          "ContentChanged(编辑框3)", "LostFocus(编辑框3)",
          "GotFocus(计算按钮)",      "GiveFocus(编辑框4)",
          "LostFocus(计算按钮)",     "GotFocus(编辑框4)",
          "GiveFocus(清除按钮)",     "LostFocus(编辑框4)",
          "GotFocus(清除按钮)",      "GiveFocus(编辑框1)",
          "LostFocus(清除按钮)",     "GotFocus(编辑框1)",
      },
      w.form.log));
  EXPECT_EQ(w.Fields(), (std::array<std::string, 4>{"100", "20", "5", "0.8"}));
}

// The same six stops backwards; Rate holds "0.5" already, so leaving it logs no Rewrite.
TEST(Tab, ShiftTabCyclesBackward) {
  Window w;
  w.Start(TopUp, {"100", "20", "0.5", "0.8"});
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(w.Key(kTab, kModShift));
  EXPECT_TRUE(SameLog(
      {
          "GiveFocus(清除按钮)",
          "LostFocus(编辑框1)",
          "GotFocus(清除按钮)",
          "GiveFocus(编辑框4)",
          "LostFocus(清除按钮)",
          "GotFocus(编辑框4)",
          "GiveFocus(计算按钮)",
          "LostFocus(编辑框4)",
          "GotFocus(计算按钮)",
          "GiveFocus(编辑框3)",
          "LostFocus(计算按钮)",
          "GotFocus(编辑框3)",
          "GiveFocus(编辑框2)",
          "LostFocus(编辑框3)",
          "GotFocus(编辑框2)",
          "GiveFocus(编辑框1)",
          "LostFocus(编辑框2)",
          "GotFocus(编辑框1)",
      },
      w.form.log));
  EXPECT_EQ(w.Fields(), (std::array<std::string, 4>{"100", "20", "0.5", "0.8"}));
}

// Only plain Tab and Shift+Tab move the focus; with Ctrl or Alt the key goes on as an ordinary
// key.
TEST(Tab, TabWithOtherModifiersIsAnOrdinaryKey) {
  for (int modifiers : {kModCtrl, kModCtrl | kModShift, kModAlt, kModShift | kModAlt}) {
    Window w;
    w.Start(TopUp, {"100", "", "", ""});
    EXPECT_FALSE(w.Key(kTab, modifiers));
    EXPECT_TRUE(SameLog({KeyDownEntry(TopUp, 9, modifiers)}, w.form.log));
    EXPECT_EQ(w.form.focus, TopUp);
  }
}

// Sending the tab character moves the focus on to Bonus as the Tab key does, and TopUp's text
// stays "100".
TEST(Tab, NoTabCharacterReachesTheField) {
  Window w;
  w.Start(TopUp, {"100", "", "", ""});
  w.TypeChar(kTab);
  EXPECT_EQ(w.form.Text(TopUp), "100");
  EXPECT_EQ(w.form.focus, Bonus);
}

// available is indexed by a control's underlying value; with Bonus and Calculate off, two Tabs go
// TopUp, Rate, Result.
TEST(Tab, SkipsControlsThatAreNotAvailable) {
  Window w;
  w.Start(TopUp);
  w.form.available[static_cast<std::size_t>(Bonus)] = false;
  w.form.available[static_cast<std::size_t>(Calculate)] = false;
  w.Key(kTab);
  w.Key(kTab);
  EXPECT_TRUE(SameLog(
      {
          "GiveFocus(编辑框3)",
          "LostFocus(编辑框1)",
          "GotFocus(编辑框3)",
          "GiveFocus(编辑框4)",
          "LostFocus(编辑框3)",
          "GotFocus(编辑框4)",
      },
      w.form.log));
}

// With TopUp the only available stop, Tab and Shift+Tab are consumed but the log stays empty: the
// focus is not handed back to the control that has it.
TEST(Tab, ACycleOfOneDoesNothingButIsStillConsumed) {
  Window w;
  w.Start(TopUp);
  w.form.available.fill(false);
  w.form.available[static_cast<std::size_t>(TopUp)] = true;
  EXPECT_TRUE(w.Key(kTab));
  EXPECT_TRUE(w.Key(kTab, kModShift));
  EXPECT_TRUE(SameLog({}, w.form.log));
}

// --- Esc -----------------------------------------------------------------

TEST(Escape, ClosesFromEveryControlWithoutAKeyDown) {
  // From each of the six controls Esc is consumed and logs only the close request, no KeyDown
  // entry.
  for (Control focus : {TopUp, Bonus, Rate, Calculate, Result, Clear}) {
    Window w;
    w.Start(focus, {"1", "2", "3", "4"});
    EXPECT_TRUE(w.Key(kEsc));
    EXPECT_TRUE(SameLog({"RequestClose"}, w.form.log));
  }
}

// Shift+Esc is passed on as an ordinary key and close_requests stays 0.
TEST(Escape, ShiftEscIsAnOrdinaryKey) {
  Window w;
  w.Start(Bonus);
  EXPECT_FALSE(w.Key(kEsc, kModShift));
  EXPECT_TRUE(SameLog({"KeyDown(编辑框2, 27, 2)"}, w.form.log));
  EXPECT_EQ(w.form.close_requests, 0);
}

// --- the numeric keypad --------------------------------------------------

TEST(Keypad, KeysAreFoldedBeforeTheHandlersSeeThem) {
  struct Row {
    int virtual_key;
    Log expected;
  };
  // Keypad digits and keypad minus, point and slash fold to main keyboard codes before logging;
  // 106 and 107 are not folded and are logged as they came.
  const std::vector<Row> rows = {
      // keypad 2 with NumLock on is the digit 2 and does not move on
      {98, {"KeyDown(编辑框1, 50, 0)"}},
      // with NumLock off it arrives as Down and moves on
      {kDown,
       {"KeyDown(编辑框1, 40, 0)", "GiveFocus(编辑框2)", "LostFocus(编辑框1)", "GotFocus(编辑框2)",
        "WriteContent(编辑框2, \"\")", "ContentChanged(编辑框2)"}},
      {96, {"KeyDown(编辑框1, 48, 0)"}},
      {105, {"KeyDown(编辑框1, 57, 0)"}},
      {106, {"KeyDown(编辑框1, 106, 0)"}},
      {107, {"KeyDown(编辑框1, 107, 0)"}},
      {109, {"KeyDown(编辑框1, 189, 0)"}},
      {110, {"KeyDown(编辑框1, 190, 0)"}},
      {111, {"KeyDown(编辑框1, 191, 0)"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.virtual_key);
    Window w;
    // Bonus holds "2" so that a move on by Down shows it being emptied.
    w.Start(TopUp, {"1", "2", "", ""});
    w.Key(row.virtual_key);
    EXPECT_TRUE(SameLog(row.expected, w.form.log));
  }
}

// --- typing --------------------------------------------------------------

TEST(Typing, ALetterIsRaisedThenDroppedByTheField) {
  // The key down is passed on; the typed 'a' is then refused by the field, so the text stays "12"
  // and nothing more is logged.
  Window w;
  w.Start(TopUp, {"12", "", "", ""});
  EXPECT_FALSE(w.Key(65));
  w.form.TypeInto(TopUp, 'a');
  EXPECT_TRUE(SameLog({"KeyDown(编辑框1, 65, 0)"}, w.form.log));
  EXPECT_EQ(w.form.Text(TopUp), "12");
}

TEST(Typing, HoldingEnterWalksToTheButtonThenCalculatesOnEveryRepeat) {
  Window w;
  w.Start(TopUp, {"100", "20", "1", "x"});
  // Enter empties Bonus, then Rate, leaves the empty Rate unrewritten, then calculates 100 ÷ (100
  // ÷ 0) = 100 ÷ ∞ = 0.
  for (int i = 0; i < 4; ++i) w.Key(kEnter);
  EXPECT_EQ(w.form.focus, Calculate);
  // 编辑框2 and 编辑框3 were emptied on the way, so the calculation sees
  // 100 / empty / empty.
  EXPECT_EQ(w.Fields(), (std::array<std::string, 4>{"100", "", "", "0"}));
}

// --- a full pass ---------------------------------------------------------

TEST(FullPass, TopUp100Bonus20Rate1Shows08333333333333) {
  Window w;
  w.Start(TopUp);
  // Without a focused control, the window activation decides where the focus goes.
  w.form.focus.reset();
  w.layer.OnWindowFocus();  // first activation: the focus goes to 编辑框1
  ASSERT_EQ(w.form.focus, TopUp);
  // The activation entries are dropped so the log holds only the typed pass; typing itself logs
  // nothing.
  w.form.log.clear();

  w.Type("100");
  w.Key(kEnter);
  w.Type("20");
  w.Key(kDown);
  w.Type("1");
  w.Key(kEnter);
  w.Key(kEnter);
  // Rate holds "1", already in its own form, so leaving it logs no Rewrite before the button
  // calculates 100 ÷ (120 ÷ 1).
  EXPECT_TRUE(SameLog(
      {
          "KeyDown(编辑框1, 13, 0)",
          "GiveFocus(编辑框2)",
          "LostFocus(编辑框1)",
          "GotFocus(编辑框2)",
          "WriteContent(编辑框2, \"\")",
          "ContentChanged(编辑框2)",
          "KeyDown(编辑框2, 40, 0)",
          "GiveFocus(编辑框3)",
          "LostFocus(编辑框2)",
          "GotFocus(编辑框3)",
          "WriteContent(编辑框3, \"\")",
          "ContentChanged(编辑框3)",
          "KeyDown(编辑框3, 13, 0)",
          "GiveFocus(计算按钮)",
          "LostFocus(编辑框3)",
          "GotFocus(计算按钮)",
          "KeyDown(计算按钮, 13, 0)",
          "ReadContent(编辑框1) → \"100\"",
          "ReadContent(编辑框2) → \"20\"",
          "ReadContent(编辑框3) → \"1\"",
          "WriteContent(编辑框4, \"0.8333333333333\")",
          "ContentChanged(编辑框4)",
          "AnnounceResult(编辑框4)",
      },
      w.form.log));
  EXPECT_EQ(w.Fields(), (std::array<std::string, 4>{"100", "20", "1", "0.8333333333333"}));
}

// --- activation ----------------------------------------------------------

TEST(Activation, FirstActivationFocusesTheFirstField) {
  Window w;
  w.Start(TopUp);
  w.form.focus.reset();  // the window itself has the focus
  w.layer.OnWindowFocus();
  EXPECT_TRUE(SameLog(
      {
          "GiveFocus(编辑框1)",
          "GotFocus(编辑框1)",
      },
      w.form.log));
}

// OnDeactivate remembers Rate; taking the focus away logs Rate's rewrite and LostFocus, and the
// next activation gives the focus back to Rate.
TEST(Activation, ReactivationReturnsToTheRememberedControlOnce) {
  Window w;
  w.Start(Calculate, {"", "", "0.50", ""});
  w.form.focus = Rate;
  w.layer.OnDeactivate();
  w.form.TakeFocus(std::nullopt);  // another application takes the focus
  w.layer.OnWindowFocus();
  EXPECT_TRUE(SameLog(
      {
          "Rewrite(编辑框3, \"0.5\", caret 3)",
          "ContentChanged(编辑框3)",
          "LostFocus(编辑框3)",
          "GiveFocus(编辑框3)",
          "GotFocus(编辑框3)",
      },
      w.form.log));

  // The memory was used up: an activation without a deactivation before it
  // goes to the first candidate.
  w.form.log.clear();
  // No OnDeactivate came before this activation, so there is nothing remembered and the focus goes
  // to TopUp.
  w.form.TakeFocus(std::nullopt);
  w.layer.OnWindowFocus();
  EXPECT_TRUE(SameLog(
      {
          "LostFocus(编辑框3)",
          "GiveFocus(编辑框1)",
          "GotFocus(编辑框1)",
      },
      w.form.log));
}

// Calculate was remembered but is no longer available, and TopUp is off too, so the activation
// passes over both and Bonus gets the focus.
TEST(Activation, ARememberedControlThatIsGoneIsForgotten) {
  Window w;
  w.Start(Calculate);
  w.layer.OnDeactivate();
  w.form.TakeFocus(std::nullopt);
  w.form.available[static_cast<std::size_t>(Calculate)] = false;
  w.form.available[static_cast<std::size_t>(TopUp)] = false;
  w.form.log.clear();
  w.layer.OnWindowFocus();
  EXPECT_TRUE(SameLog(
      {
          "GiveFocus(编辑框2)",
          "GotFocus(编辑框2)",
      },
      w.form.log));
}

// The second deactivation finds no control of the window focused and keeps the memory of Clear,
// which the activation then restores.
TEST(Activation, DeactivationWithTheFocusOutsideTheControlsKeepsTheMemory) {
  Window w;
  w.Start(Clear);
  w.layer.OnDeactivate();
  w.form.TakeFocus(std::nullopt);
  w.layer.OnDeactivate();  // a second deactivation with nothing of ours focused
  w.form.log.clear();
  w.layer.OnWindowFocus();
  EXPECT_TRUE(SameLog(
      {
          "GiveFocus(清除按钮)",
          "GotFocus(清除按钮)",
      },
      w.form.log));
}

}  // namespace
}  // namespace quvenda::testing
