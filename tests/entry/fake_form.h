#pragma once
// A recording fake of the main window for sequence tests. It logs every
// operation the handlers and the event layer perform on the window, and every
// event raised through the layer, in the order they happen; a test states the
// whole expected log as a table and compares it with SameLog.
//
// The fake behaves as the platform does where the order matters: a focus
// change runs the losing field's focus-loss rewrite, then raises lost focus
// and got focus through the layer; a write replaces the text, puts the caret
// at 0 and raises content changed once.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/controls.h"
#include "app/form.h"
#include "entry/events.h"
#include "entry/field.h"
#include "entry/input_mode.h"
#include "entry/keys.h"

namespace quvenda::testing {

inline constexpr int kEventCount = static_cast<int>(Event::ContentChanged) + 1;

inline std::string_view Name(Control control) { return SettingsOf(control).name; }

inline std::string_view Name(Event event) {
  static constexpr std::array<std::string_view, kEventCount> kNames{
      "KeyDown", "LeftButtonDown", "Clicked", "GotFocus", "LostFocus", "ContentChanged"};
  return kNames[static_cast<std::size_t>(event)];
}

// Built by appending: MinGW's GCC 12 at -O3 warns falsely on "…" + string.
inline std::string Quoted(std::string_view text) {
  std::string out(1, '"');
  out += text;
  out += '"';
  return out;
}

class FakeForm : public Form {
 public:
  FakeForm() {
    available.fill(true);
    enabled.fill(true);
  }

  // The layer that the fake's own notifications go through.
  EventLayer* layer = nullptr;
  std::vector<std::string> log;
  bool logging = true;

  std::array<std::string, kControlCount> text{};
  std::array<int, kControlCount> selection_start{};  // the caret when nothing is selected
  std::optional<Control> focus;
  std::array<bool, kControlCount> available{};
  std::array<bool, kControlCount> enabled{};
  int close_requests = 0;

  std::string& Text(Control c) { return text[Index(c)]; }
  int& SelectionStart(Control c) { return selection_start[Index(c)]; }

  std::string ReadContent(Control field) override {
    Log("ReadContent(" + std::string(Name(field)) + ") → " + Quoted(Text(field)));
    return Text(field);
  }

  void WriteContent(Control field, std::string_view gbk_text) override {
    Log("WriteContent(" + std::string(Name(field)) + ", " + Quoted(gbk_text) + ")");
    Text(field) = std::string(gbk_text);
    SelectionStart(field) = 0;
    Notify(field, Event::ContentChanged);
  }

  void AnnounceResult(Control field) override {
    Log("AnnounceResult(" + std::string(Name(field)) + ")");
  }

  void GiveFocus(Control control) override {
    Log("GiveFocus(" + std::string(Name(control)) + ")");
    TakeFocus(control);
  }

  std::optional<Control> FocusedControl() const override { return focus; }
  bool IsAvailable(Control control) const override { return available[Index(control)]; }
  bool IsEnabled(Control control) const override { return enabled[Index(control)]; }

  void RequestClose() override {
    Log("RequestClose");
    ++close_requests;
  }

  // The platform's focus change, whoever asks for it: GiveFocus, a mouse
  // press, the window's deactivation (nullopt: the focus leaves the window).
  void TakeFocus(std::optional<Control> control) {
    if (focus == control) return;
    const std::optional<Control> losing = focus;
    focus = control;
    if (losing) {
      const ControlSettings& settings = SettingsOf(*losing);
      if (settings.kind == ControlKind::Field) {
        if (auto rewrite =
                FocusLossRewrite(settings.input_mode, Text(*losing), SelectionStart(*losing))) {
          Log("Rewrite(" + std::string(Name(*losing)) + ", " + Quoted(rewrite->text) + ", caret " +
              std::to_string(rewrite->caret) + ")");
          Text(*losing) = std::move(rewrite->text);
          SelectionStart(*losing) = rewrite->caret;
          Notify(*losing, Event::ContentChanged);
        }
      }
      Notify(*losing, Event::LostFocus);
    }
    if (control) Notify(*control, Event::GotFocus);
  }

  // What the edit control does with a typed character that the layer did not
  // consume: the filter, then insertion at the caret.
  void TypeInto(Control field, int char_code) {
    if (SettingsOf(field).kind != ControlKind::Field) return;
    if (!AcceptsTypedChar(SettingsOf(field).input_mode, char_code) || char_code < 32) return;
    int& caret = SelectionStart(field);
    Text(field).insert(static_cast<std::size_t>(caret), 1, static_cast<char>(char_code));
    ++caret;
    Notify(field, Event::ContentChanged);
  }

  void LogEvent(Control control, Event event, const EventArgs& args) {
    std::string entry = std::string(Name(event)) + "(" + std::string(Name(control));
    for (int i = 0; i < args.count; ++i) {
      entry += ", " + std::to_string(args.values[static_cast<std::size_t>(i)]);
    }
    Log(entry + ")");
  }

  void Log(std::string entry) {
    if (logging) log.push_back(std::move(entry));
  }

 private:
  static std::size_t Index(Control c) { return static_cast<std::size_t>(c); }

  void Notify(Control control, Event event) {
    if (layer) layer->RaiseEvent(control, event, NoArgs());
  }
};

// A binding for every (control, event) pair that logs the event as it is
// raised, then runs whatever the program's own table binds to it. The layer
// under test thus runs the real handlers, and the log also shows the events
// that nothing is bound to.
template <int C, int E>
void LoggedHandler(Form& form, const EventArgs& args) {
  static_cast<FakeForm&>(form).LogEvent(static_cast<Control>(C), static_cast<Event>(E), args);
  for (const Binding& binding : kBindings) {
    if (binding.control != static_cast<Control>(C) || binding.event != static_cast<Event>(E))
      continue;
    if (binding.handler) binding.handler(form, args);
    if (binding.result_handler) binding.result_handler(form, args);
  }
}

template <std::size_t... I>
constexpr std::array<Binding, sizeof...(I)> MakeLoggedBindings(std::index_sequence<I...>) {
  return {
      {Binding{static_cast<Control>(I / kEventCount), static_cast<Event>(I % kEventCount),
               &LoggedHandler<static_cast<int>(I / kEventCount), static_cast<int>(I % kEventCount)>,
               nullptr}...}};
}
inline constexpr auto kLoggedBindings = MakeLoggedBindings(
    std::make_index_sequence<static_cast<std::size_t>(kControlCount* kEventCount)>{});

// Columns a UTF-8 text takes in a terminal: CJK characters take two.
inline std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    width += length >= 3 ? 2 : 1;
    i += length;
  }
  return width;
}

// Compares two whole logs and, on a mismatch, shows them side by side with
// the differing rows marked.
inline ::testing::AssertionResult SameLog(const std::vector<std::string>& expected,
                                          const std::vector<std::string>& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t column = DisplayWidth("expected");
  for (const auto& entry : expected) column = std::max(column, DisplayWidth(entry));
  std::ostringstream out;
  auto row = [&](std::string_view mark, std::string_view left, std::string_view right) {
    out << mark << ' ' << left << std::string(column - DisplayWidth(left) + 2, ' ') << right
        << '\n';
  };
  out << "the logs differ:\n";
  row("  ", "expected", "actual");
  const std::size_t rows = std::max(expected.size(), actual.size());
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string left = i < expected.size() ? expected[i] : "";
    const std::string right = i < actual.size() ? actual[i] : "";
    const bool same = i < expected.size() && i < actual.size() && left == right;
    row(same ? "  " : "≠ ", left, right);
  }
  return ::testing::AssertionFailure() << out.str();
}

// A fake window with a layer that logs every raised event, delivering.
struct Window {
  FakeForm form;
  EventLayer layer{form, kLoggedBindings};

  Window() {
    form.layer = &layer;
    layer.StartDelivery();
  }

  // Input addressed to a control, as a shell hands it over.
  static InputMessage KeyMessage(Control control, int virtual_key, int modifiers) {
    InputMessage m;
    // Windows reports a key pressed with Alt held as a system key.
    m.kind = (modifiers & kModAlt) ? InputKind::SysKeyDown : InputKind::KeyDown;
    m.addressee = Addressee::Control;
    m.control = control;
    m.key_code = FoldKeyCode(virtual_key);
    m.modifiers = modifiers;
    return m;
  }

  // A key pressed while `form.focus` has the focus; the message goes to the
  // focused control. Returns whether the layer consumed it.
  bool Key(int virtual_key, int modifiers = 0) {
    return layer.PreTranslateInput(KeyMessage(*form.focus, virtual_key, modifiers));
  }

  bool Press(Control control, int modifiers = 0) {
    InputMessage m;
    m.kind = InputKind::LeftButtonDown;
    m.addressee = Addressee::Control;
    m.control = control;
    m.modifiers = modifiers;
    return layer.PreTranslateInput(m);
  }

  // A left-button press and release on a push button: the press takes the
  // focus (the button's own processing), the release clicks it.
  void ClickButton(Control button) {
    if (!Press(button)) form.TakeFocus(button);
    layer.RaiseEvent(button, Event::Clicked);
  }

  // Typing into the focused field the way the message loop delivers it: the
  // key down, then the character made from it, then the field's own filter.
  // Nothing of it is logged; the scenarios about typing log it themselves.
  void Type(std::string_view chars) {
    const bool was_logging = form.logging;
    form.logging = false;
    for (char ch : chars) TypeChar(static_cast<unsigned char>(ch));
    form.logging = was_logging;
  }

  void TypeChar(int char_code) {
    const int vk = char_code == '-' ? 189 : char_code == '.' ? 190 : char_code;
    const Control target = *form.focus;
    if (Key(vk)) return;
    // The character goes to the control the key was addressed to, even when
    // a handler has moved the focus meanwhile.
    form.TypeInto(target, char_code);
  }

  // Texts of the four fields, in order.
  std::array<std::string, 4> Fields() {
    return {form.Text(Control::TopUp), form.Text(Control::Bonus), form.Text(Control::Rate),
            form.Text(Control::Result)};
  }

  // Sets up texts and focus without logging, then starts a fresh log.
  void Start(Control focus, std::array<std::string, 4> fields = {}) {
    form.Text(Control::TopUp) = fields[0];
    form.Text(Control::Bonus) = fields[1];
    form.Text(Control::Rate) = fields[2];
    form.Text(Control::Result) = fields[3];
    for (Control f : {Control::TopUp, Control::Bonus, Control::Rate, Control::Result}) {
      form.SelectionStart(f) = static_cast<int>(form.Text(f).size());
    }
    form.focus = focus;
    form.log.clear();
  }
};

}  // namespace quvenda::testing
