// The event layer's own rules: the binding table, which messages are
// consumed, what is raised for what, and the focus-cycle step.

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "entry/handlers.h"
#include "fake_form.h"

namespace quvenda::testing {
namespace {

using enum Control;
using Log = std::vector<std::string>;

// --- the binding table ---------------------------------------------------

TEST(Bindings, ExactlyTheNineOfTheProgram) {
  // The nine pairs the program binds, each with a plain handler and no result handler; the loop
  // below checks kBindings against this table pair by pair.
  const std::vector<Binding> expected = {
      {TopUp, Event::LeftButtonDown, TopUpLeftButtonDown, nullptr},
      {TopUp, Event::KeyDown, TopUpKeyDown, nullptr},
      {Bonus, Event::LeftButtonDown, BonusLeftButtonDown, nullptr},
      {Bonus, Event::KeyDown, BonusKeyDown, nullptr},
      {Rate, Event::LeftButtonDown, RateLeftButtonDown, nullptr},
      {Rate, Event::KeyDown, RateKeyDown, nullptr},
      {Calculate, Event::KeyDown, CalculateKeyDown, nullptr},
      {Calculate, Event::Clicked, CalculateClicked, nullptr},
      {Clear, Event::Clicked, ClearClicked, nullptr},
  };
  // Asserted rather than expected, so the loop never runs on a table of the wrong size; with equal
  // sizes, no repeated pair and every binding found here, both tables hold the same nine pairs.
  ASSERT_EQ(kBindings.size(), expected.size());
  // insert reports false for a (control, event) pair already seen, which catches a pair bound
  // twice even when both copies have the expected handler.
  std::set<std::pair<Control, Event>> pairs;
  for (const Binding& binding : kBindings) {
    EXPECT_TRUE(pairs.insert({binding.control, binding.event}).second)
        << "bound twice: " << Name(binding.control) << " " << Name(binding.event);
    EXPECT_EQ(binding.result_handler, nullptr) << "no handler of this program has a result";
    bool found = false;
    for (const Binding& e : expected) {
      if (e.control == binding.control && e.event == binding.event) {
        found = true;
        EXPECT_EQ(binding.handler, e.handler) << Name(e.control) << " " << Name(e.event);
      }
    }
    EXPECT_TRUE(found) << "unexpected binding " << Name(binding.control) << " "
                       << Name(binding.event);
  }
}

// For every control and event, ran must be true exactly when kBindings has that pair, and result
// stays empty since no bound handler returns one.
TEST(Bindings, RaiseEventReportsWhetherAHandlerRan) {
  FakeForm form;
  EventLayer layer(form);
  // Set so that what a handler triggers on the fake, such as a write or a focus change, is raised
  // through this same layer.
  form.layer = &layer;
  // Needed first: before delivery starts, RaiseEvent runs nothing and every ran would be false, as
  // NothingIsRaisedBeforeDeliveryStarts shows.
  layer.StartDelivery();
  form.focus = TopUp;
  for (int c = 0; c < kControlCount; ++c) {
    for (int e = 0; e < kEventCount; ++e) {
      const auto control = static_cast<Control>(c);
      const auto event = static_cast<Event>(e);
      bool bound = false;
      for (const Binding& b : kBindings)
        bound = bound || (b.control == control && b.event == event);
      // Key 0 and a press at 0,0: every bound handler runs harmlessly.
      const RaiseOutcome outcome = layer.RaiseEvent(control, event, KeyArgs(0, 0));
      EXPECT_EQ(outcome.ran, bound) << Name(control) << " " << Name(event);
      EXPECT_EQ(outcome.result, std::nullopt);
    }
  }
}

// --- which messages are consumed -----------------------------------------

// Handlers with a result, for the rule that no handler of the program uses.
std::int32_t AnswerZero(Form& form, const EventArgs& args) {
  // Logged as TopUp KeyDown whatever it is bound to, so the log counts the calls but does not tell
  // the events apart.
  static_cast<FakeForm&>(form).LogEvent(TopUp, Event::KeyDown, args);
  return 0;
}
std::int32_t AnswerSeven(Form& form, const EventArgs& args) {
  static_cast<FakeForm&>(form).LogEvent(Bonus, Event::KeyDown, args);
  return 7;
}

TEST(Consumption, AResultOfZeroConsumesInputAndAnyOtherLetsItThrough) {
  std::vector<Binding> bindings;
  for (Event event : {Event::KeyDown, Event::LeftButtonDown, Event::Clicked}) {
    bindings.push_back({TopUp, event, nullptr, AnswerZero});
    bindings.push_back({Bonus, event, nullptr, AnswerSeven});
  }
  FakeForm form;
  EventLayer layer(form, bindings);
  layer.StartDelivery();
  for (InputKind kind : {InputKind::KeyDown, InputKind::SysKeyDown, InputKind::LeftButtonDown}) {
    InputMessage m;
    m.kind = kind;
    m.addressee = Addressee::Control;
    m.key_code = 'A';
    m.control = TopUp;
    EXPECT_TRUE(layer.PreTranslateInput(m)) << static_cast<int>(kind);
    m.control = Bonus;
    EXPECT_FALSE(layer.PreTranslateInput(m)) << static_cast<int>(kind);
  }
  // Three input kinds times two controls: six handler calls, whether or not the input was
  // consumed.
  EXPECT_EQ(form.log.size(), 6u) << "every one of them ran its handler";
  // Clicked ignores a result: raising it consumes nothing, it only runs.
  const RaiseOutcome clicked = layer.RaiseEvent(TopUp, Event::Clicked);
  EXPECT_TRUE(clicked.ran);
  // The handler's 0 is still reported in the outcome, but a raise has no message to consume.
  EXPECT_EQ(clicked.result, 0);
}

// Window binds kLoggedBindings, whose entries have no result handler, so even Return to Rate runs
// its handler and comes back unconsumed.
TEST(Consumption, HandlersWithoutAResultNeverConsume) {
  Window w;
  w.Start(TopUp, {"1", "2", "3", ""});
  for (InputKind kind : {InputKind::KeyDown, InputKind::SysKeyDown, InputKind::LeftButtonDown,
                         InputKind::Other}) {
    InputMessage m;
    m.kind = kind;
    m.addressee = Addressee::Control;
    m.control = Rate;
    m.key_code = 13;
    EXPECT_FALSE(w.layer.PreTranslateInput(m)) << static_cast<int>(kind);
  }
}

// --- what each input raises ----------------------------------------------

TEST(Raising, EachInputKindRaisesItsEvent) {
  struct Row {
    InputKind kind;
    // Nothing raised is compared as an empty log, not as a log with one empty entry.
    std::string expected;  // empty: nothing raised
  };
  const std::vector<Row> rows = {
      {InputKind::KeyDown, "KeyDown(编辑框4, 65, 3)"},
      {InputKind::SysKeyDown, "KeyDown(编辑框4, 65, 3)"},
      {InputKind::LeftButtonDown, "LeftButtonDown(编辑框4, 3)"},
      {InputKind::Other, ""},
  };
  for (const Row& row : rows) {
    Window w;
    // Result has no binding of its own in kBindings, so the only entry is the one the logged
    // wrapper writes; SysKeyDown raises the same KeyDown event as KeyDown, the logged values are
    // the key code and the modifiers, and Other raises nothing.
    w.Start(Result);
    InputMessage m;
    m.kind = row.kind;
    m.addressee = Addressee::Control;
    m.control = Result;
    m.key_code = 65;
    m.modifiers = kModCtrl | kModShift;
    EXPECT_FALSE(w.layer.PreTranslateInput(m));
    EXPECT_TRUE(SameLog(row.expected.empty() ? Log{} : Log{row.expected}, w.form.log))
        << static_cast<int>(row.kind);
  }
}

// One message of each InputKind value from 0 through Other, all with the same addressee, control,
// key and modifiers.
std::vector<InputMessage> AllKindsOf(Addressee addressee, Control control, int key_code,
                                     int modifiers) {
  std::vector<InputMessage> messages;
  for (int k = 0; k <= static_cast<int>(InputKind::Other); ++k) {
    InputMessage m;
    m.kind = static_cast<InputKind>(k);
    m.addressee = addressee;
    m.control = control;
    m.key_code = key_code;
    m.modifiers = modifiers;
    messages.push_back(m);
  }
  return messages;
}

// Tab, Escape, Return and Down, each with and without Shift, sent as foreign input: nothing is
// consumed, nothing logged, and the focus stays on TopUp.
TEST(Raising, ForeignMessagesAreNeverConsumedAndRaiseNothing) {
  for (int key : {kVkTab, kVkEscape, kVkReturn, kVkDown}) {
    for (int modifiers : {0, kModShift}) {
      Window w;
      w.Start(TopUp, {"1", "2", "3", "4"});
      for (const InputMessage& m : AllKindsOf(Addressee::Foreign, TopUp, key, modifiers)) {
        EXPECT_FALSE(w.layer.PreTranslateInput(m));
      }
      EXPECT_TRUE(SameLog({}, w.form.log));
      EXPECT_EQ(w.form.focus, TopUp);
    }
  }
}

TEST(Raising, TheMainWindowHasNoEventsButTheWindowKeysApply) {
  Window w;
  w.Start(TopUp, {"1", "2", "3", "4"});
  // With no control focused, Tab starts from nothing: forward gives the first candidate, as in the
  // FocusCycleStep rows.
  w.form.focus.reset();  // the window itself has the focus
  for (const InputMessage& m : AllKindsOf(Addressee::MainWindow, TopUp, kVkReturn, 0)) {
    EXPECT_FALSE(w.layer.PreTranslateInput(m));
  }
  EXPECT_TRUE(SameLog({}, w.form.log));

  InputMessage esc = Window::KeyMessage(TopUp, kVkEscape, 0);
  esc.addressee = Addressee::MainWindow;
  // Escape is consumed and closes even though the main window raises no events.
  EXPECT_TRUE(w.layer.PreTranslateInput(esc));
  EXPECT_TRUE(SameLog({"RequestClose"}, w.form.log));

  // Tab from the window itself goes to the first candidate, Shift+Tab to the last.
  w.form.log.clear();
  InputMessage tab = Window::KeyMessage(TopUp, kVkTab, 0);
  tab.addressee = Addressee::MainWindow;
  EXPECT_TRUE(w.layer.PreTranslateInput(tab));
  // Cleared again so Shift+Tab also starts from nothing and goes to the last candidate, not back
  // from the field the first Tab focused.
  w.form.focus.reset();
  tab.modifiers = kModShift;
  EXPECT_TRUE(w.layer.PreTranslateInput(tab));
  // No LostFocus appears because each step starts with the focus cleared, so the fake has no
  // losing control to notify.
  EXPECT_TRUE(SameLog(
      {"GiveFocus(编辑框1)", "GotFocus(编辑框1)", "GiveFocus(清除按钮)", "GotFocus(清除按钮)"},
      w.form.log));
}

// With TopUp disabled, its key messages for Escape, Tab and Return pass unconsumed and raise
// nothing; close_requests staying 0 shows Escape did not close.
TEST(Raising, KeyboardInputToADisabledControlIsLeftAlone) {
  Window w;
  w.Start(TopUp, {"1", "2", "3", "4"});
  w.form.enabled[static_cast<std::size_t>(TopUp)] = false;
  for (int key : {kVkEscape, kVkTab, kVkReturn}) {
    for (const InputMessage& m : AllKindsOf(Addressee::Control, TopUp, key, 0)) {
      const bool keyboard = m.kind == InputKind::KeyDown || m.kind == InputKind::SysKeyDown;
      if (keyboard) {
        EXPECT_FALSE(w.layer.PreTranslateInput(m)) << static_cast<int>(m.kind);
      }
    }
  }
  EXPECT_TRUE(SameLog({}, w.form.log));
  EXPECT_EQ(w.form.close_requests, 0);
  // A press is no keyboard input: it still raises its event.
  w.Press(TopUp);
  EXPECT_TRUE(SameLog({"LeftButtonDown(编辑框1, 0)", "WriteContent(编辑框1, \"\")",
                       "ContentChanged(编辑框1)"},
                      w.form.log));
}

// The layer is made but not started: keys pass unconsumed, RaiseEvent reports that nothing ran,
// and Bonus keeps its "5", so no handler wrote to it.
TEST(Raising, NothingIsRaisedBeforeDeliveryStarts) {
  FakeForm form;
  EventLayer layer(form, kLoggedBindings);
  form.layer = &layer;
  form.focus = TopUp;
  form.Text(Bonus) = "5";
  for (int key : {kVkReturn, kVkTab, kVkEscape}) {
    EXPECT_FALSE(layer.PreTranslateInput(Window::KeyMessage(TopUp, key, 0)));
  }
  EXPECT_FALSE(layer.RaiseEvent(Clear, Event::Clicked).ran);
  EXPECT_TRUE(SameLog({}, form.log));
  EXPECT_EQ(form.Text(Bonus), "5");

  layer.StartDelivery();
  // The same raise runs once delivery has started.
  EXPECT_TRUE(layer.RaiseEvent(Clear, Event::Clicked).ran);
}

// --- ClaimsKey -----------------------------------------------------------

TEST(ClaimsKey, NoControlOfThisProgramClaimsAKey) {
  for (int c = 0; c < kControlCount; ++c) {
    for (int key : {kVkTab, kVkReturn, kVkEscape, kVkDown}) {
      // Masks 0 to 7 cover every combination of the three lowest modifier bits.
      for (int modifiers = 0; modifiers < 8; ++modifiers) {
        EXPECT_FALSE(ClaimsKey(static_cast<Control>(c), key, modifiers))
            << Name(static_cast<Control>(c)) << " " << key << " " << modifiers;
      }
    }
  }
}

// --- FocusCycleStep ------------------------------------------------------

struct StepRow {
  // The cycle, in order; an empty list has nowhere to move.
  std::vector<Control> candidates;
  // Where the focus is now, or nothing; it need not be one of the candidates.
  std::optional<Control> from;
  bool forward;
  // Nothing means the focus does not move.
  std::optional<Control> expected;
};

TEST(FocusCycleStep, NextOrPreviousWrappingAtBothEnds) {
  const std::vector<Control> six = {TopUp, Bonus, Rate, Calculate, Result, Clear};
  // A start off the list or at nothing begins at an end; a lone candidate that already has the
  // focus and an empty list both give nothing.
  const std::vector<StepRow> rows = {
      {six, TopUp, true, Bonus},
      {six, Result, true, Clear},
      {six, Clear, true, TopUp},
      {six, TopUp, false, Clear},
      {six, Calculate, false, Rate},
      {six, CreditLine, true, TopUp},    // not a candidate: forward starts at the first
      {six, CreditLine, false, Clear},  // backward at the last
      {six, std::nullopt, true, TopUp},
      {six, std::nullopt, false, Clear},
      {{Rate}, Rate, true, std::nullopt},  // a cycle of one
      {{Rate}, Rate, false, std::nullopt},
      {{Rate}, TopUp, true, Rate},
      {{Rate, Clear}, Clear, true, Rate},
      {{Rate, Clear}, Rate, false, Clear},
      {{}, TopUp, true, std::nullopt},
      {{}, std::nullopt, false, std::nullopt},
  };
  for (const StepRow& row : rows) {
    EXPECT_EQ(FocusCycleStep(row.candidates, row.from, row.forward), row.expected)
        << "from " << (row.from ? Name(*row.from) : "nothing")
        << (row.forward ? " forward" : " backward") << " among " << row.candidates.size();
  }
}

// Non-tab-stops and controls the predicate rejects are dropped, the rest sort by tab order with
// ties kept in table order: Bonus and Calculate at 0, Rate at 1, then TopUp and Clear at 2; the
// caption is no tab stop and drops out.
TEST(FocusCycleOrder, TabOrderFirstThenCreationOrder) {
  // A table of its own, since every control of the window has tab order 0.
  auto row = [](Control c, bool tab_stop, int tab_order) {
    // Starts from the control's real settings, so only the two tab fields differ from the
    // program's table.
    ControlSettings settings = SettingsOf(c);
    settings.tab_stop = tab_stop;
    settings.tab_order = tab_order;
    return settings;
  };
  const std::vector<ControlSettings> table = {
      row(TopUp, true, 2), row(Bonus, true, 0),  row(TopUpCaption, false, 0),
      row(Rate, true, 1), row(Calculate, true, 0), row(Clear, true, 2),
  };
  auto all = [](Control) { return true; };
  EXPECT_EQ(FocusCycleOrder(table, all),
            (std::vector<Control>{Bonus, Calculate, Rate, TopUp, Clear}));
  auto no_button = [](Control c) { return c != Calculate; };
  EXPECT_EQ(FocusCycleOrder(table, no_button),
            (std::vector<Control>{Bonus, Rate, TopUp, Clear}));
  EXPECT_TRUE(FocusCycleOrder({}, all).empty());
}

// By default all six tab-stop controls in cycle order; each control the form reports unavailable
// drops out, and none available leaves the list empty.
TEST(FocusCandidates, TabStopsTheFormReportsAvailableInCycleOrder) {
  FakeForm form;
  EventLayer layer(form);
  EXPECT_EQ(layer.FocusCandidates(),
            (std::vector<Control>{TopUp, Bonus, Rate, Calculate, Result, Clear}));
  form.available[static_cast<std::size_t>(Rate)] = false;
  form.available[static_cast<std::size_t>(Clear)] = false;
  EXPECT_EQ(layer.FocusCandidates(), (std::vector<Control>{TopUp, Bonus, Calculate, Result}));
  form.available.fill(false);
  EXPECT_TRUE(layer.FocusCandidates().empty());
}

}  // namespace
}  // namespace quvenda::testing
