// libFuzzer target for the event layer and the work flow's handlers, driven
// the way a shell drives them: key presses with the characters they make,
// characters from elsewhere (an input method, a surrogate pair, a raw code),
// pastes, mouse presses and clicks on every control, buttons clicked, the
// focus given to a control, the window deactivated and activated again, and
// raw input messages of any shape. The input is a list of operations (see
// Session::Step for their encoding). The Form here is a small model of the
// platform's single-line edit and push button: the character filter, the
// paste that goes in unfiltered, the focus-loss rewrite, the caret and the
// selection.
//
// Checked inside the Form's calls and after every operation (a violation
// traps, so libFuzzer keeps the input):
//  - an input field holds only characters its input mode lets a typist
//    enter, unless something was pasted into it since it was last empty (the
//    rate field may also hold the exponent of its own rewrite); a digit or a
//    minus sign typed into a numeric field always goes in;
//  - while the window is active the focus is on a control of the focus
//    cycle, while it is inactive nowhere; Tab and Shift+Tab step through the
//    fixed cycle; activation gives the focus back to the control that had
//    it, the first time to 编辑框1; GiveFocus only ever names a cycle control;
//  - only Tab, Shift+Tab and Esc are consumed; Esc, and nothing else, asks
//    the window to close;
//  - the program only ever empties an input field; 编辑框4 is written only
//    while the calculate or the clear handler runs, and what calculate writes
//    is NumberToText(EffectiveRate(...)) of the three texts it has just read;
//  - Enter and Down move on from the input fields, Enter on 计算按钮 and a
//    click of it calculate once, a click of 清除按钮 empties all four;
//  - before delivery starts nothing is consumed and no handler runs.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/controls.h"
#include "app/form.h"
#include "calc/effective_rate.h"
#include "calc/numeric_text.h"
#include "entry/events.h"
#include "entry/field.h"
#include "entry/input_mode.h"
#include "entry/keys.h"

namespace quvenda {
namespace {

void Check(bool property) {
  if (!property) __builtin_trap();
}

using enum Control;

// The focus cycle as the operator meets it: every control stays visible and
// enabled, so it never changes.
constexpr std::array<Control, 6> kCycle{TopUp, Bonus, Rate, Calculate, Result, Clear};
constexpr std::array<Control, 4> kFields{TopUp, Bonus, Rate, Result};

bool InCycle(Control c) {
  return std::find(kCycle.begin(), kCycle.end(), c) != kCycle.end();
}

std::optional<Control> CycleStep(std::optional<Control> from, bool forward) {
  const auto it = from ? std::find(kCycle.begin(), kCycle.end(), *from) : kCycle.end();
  if (it == kCycle.end()) return forward ? kCycle.front() : kCycle.back();
  const auto i = static_cast<std::size_t>(it - kCycle.begin());
  const std::size_t n = kCycle.size();
  return kCycle[forward ? (i + 1) % n : (i + n - 1) % n];
}

bool IsField(Control c) {
  return SettingsOf(c).kind == ControlKind::Field;
}
bool IsButton(Control c) {
  return SettingsOf(c).kind == ControlKind::Button;
}

// What a typist can put into a field of each numeric mode, written out here
// rather than taken from the filter that is under test.
std::string_view TypedAlphabet(InputMode mode) {
  switch (mode) {
    case InputMode::IntegerText:
      return "-0123456789";
    case InputMode::DoubleNumber:
      return "-.0123456789";
    case InputMode::Normal:
      break;
  }
  return {};
}

std::size_t Index(Control c) {
  return static_cast<std::size_t>(c);
}

// A few characters beyond ASCII with their code page 936 bytes: Chinese,
// full-width forms that TextToNumber folds, the ideographic space.
struct Wide {
  int code;
  std::string_view gbk;
};
constexpr std::array<Wide, 7> kWide{{
    {0x4E2D, "\xD6\xD0"},  // 中
    {0x8BA1, "\xBC\xC6"},  // 计
    {0xFF11, "\xA3\xB1"},  // full-width 1
    {0xFF0E, "\xA3\xAE"},  // full-width point
    {0xFF0D, "\xA3\xAD"},  // full-width minus
    {0xFF45, "\xA3\xE5"},  // full-width e
    {0x3000, "\xA1\xA1"},  // ideographic space
}};

// The bytes of one typed code in the field's GBK text; a code that GBK cannot
// hold (a surrogate, say) shows as the converter's replacement.
std::string GbkOf(int code) {
  if (code >= 0 && code < 0x80) return std::string(1, static_cast<char>(code));
  for (const Wide& w : kWide) {
    if (w.code == code) return std::string(w.gbk);
  }
  return "?";
}

// Splits GBK bytes into characters, a lead byte with its trail byte.
std::vector<std::string> Characters(std::string_view gbk) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < gbk.size();) {
    const auto lead = static_cast<unsigned char>(gbk[i]);
    const std::size_t n = lead >= 0x81 && lead != 0xFF && i + 1 < gbk.size() ? 2 : 1;
    out.emplace_back(gbk.substr(i, n));
    i += n;
  }
  return out;
}

// Reads the operations; past the end every byte is 0.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  int Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::int32_t Int32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
    return static_cast<std::int32_t>(v);
  }
  std::string Bytes(std::size_t n) {
    std::string out;
    while (n-- > 0 && !Empty()) out += static_cast<char>(Byte());
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// --- The program's own bindings, each run recorded ----------------------

struct Run {
  const Binding* binding;
  EventArgs args;
  std::vector<std::pair<Control, std::string>> reads;
  std::vector<Control> writes;
};

class EventForm;
EventForm* g_form = nullptr;  // the form whose handlers are running

void BeginRun(const Binding& binding, const EventArgs& args);
void EndRun();

template <std::size_t I>
void Wrapped(Form& form, const EventArgs& args) {
  BeginRun(kBindings[I], args);
  kBindings[I].handler(form, args);
  EndRun();
}
template <std::size_t I>
std::int32_t WrappedResult(Form& form, const EventArgs& args) {
  BeginRun(kBindings[I], args);
  const std::int32_t result = kBindings[I].result_handler(form, args);
  EndRun();
  return result;
}

constexpr std::size_t kMaxBindings = 32;
template <std::size_t... I>
constexpr std::array<Handler, sizeof...(I)> WrappedHandlers(std::index_sequence<I...>) {
  return {&Wrapped<I>...};
}
template <std::size_t... I>
constexpr std::array<ResultHandler, sizeof...(I)> WrappedResultHandlers(std::index_sequence<I...>) {
  return {&WrappedResult<I>...};
}

// kBindings as it stands, each handler run through a wrapper that tells the
// form which binding is running.
std::span<const Binding> RecordedBindings() {
  static const std::vector<Binding> table = [] {
    Check(kBindings.size() <= kMaxBindings);  // a longer table needs more wrappers
    constexpr auto handlers = WrappedHandlers(std::make_index_sequence<kMaxBindings>{});
    constexpr auto results = WrappedResultHandlers(std::make_index_sequence<kMaxBindings>{});
    std::vector<Binding> out;
    for (std::size_t i = 0; i < kBindings.size(); ++i) {
      Binding b = kBindings[i];
      if (b.handler) b.handler = handlers[i];
      if (b.result_handler) b.result_handler = results[i];
      out.push_back(b);
    }
    return out;
  }();
  return table;
}

bool RunsCalculate(const Binding& b) {
  return b.control == Calculate && (b.event == Event::KeyDown || b.event == Event::Clicked);
}
bool RunsClear(const Binding& b) {
  return b.control == Clear && b.event == Event::Clicked;
}

// --- The window ---------------------------------------------------------

struct FieldState {
  std::vector<std::string> chars;  // GBK, one character each
  std::size_t caret = 0, anchor = 0;
  bool pasted = false;     // something was pasted in since the field was last empty
  bool rewritten = false;  // its own focus-loss rewrite has shown a number since
};

class EventForm final : public Form {
 public:
  EventLayer* layer = nullptr;
  std::array<FieldState, kControlCount> fields{};
  std::optional<Control> focus;
  std::optional<Control> space_pressed;  // a button held down by Space
  std::string clipboard;
  std::vector<Run> runs;
  int handler_runs = 0;
  int result_writes = 0;  // writes into 编辑框4
  int announcements = 0;
  int close_requests = 0;

  FieldState& F(Control c) { return fields[Index(c)]; }

  std::string Text(Control c) {
    std::string out;
    for (const std::string& ch : F(c).chars) out += ch;
    return out;
  }

  std::string ReadContent(Control field) override {
    Check(IsField(field));
    Check(!runs.empty());  // only a handler reads a field
    std::string text = Text(field);
    if (!runs.empty()) runs.back().reads.emplace_back(field, text);
    return text;
  }

  // Only Calculate announces, its result just written and not yet spoken.
  void AnnounceResult(Control field) override {
    Check(field == Result);
    Check(!runs.empty() && RunsCalculate(*runs.back().binding));
    Check(!runs.back().writes.empty() && runs.back().writes.back() == Result);
    Check(!Text(Result).empty());
    Check(announcements < result_writes);
    ++announcements;
  }

  void WriteContent(Control field, std::string_view gbk_text) override {
    Check(IsField(field));
    Check(!runs.empty());  // only a handler writes a field
    if (field == Result) {
      ++result_writes;
      // Only the calculate and the clear handler write the result field.
      Run& run = runs.back();
      if (RunsCalculate(*run.binding)) {
        if (run.binding->event == Event::KeyDown) Check(run.args.values[0] == kVkReturn);
        // The three input fields, read in order since the handler began or
        // its last write, are what the result is made of.
        Check(run.reads.size() == 3);
        for (std::size_t i = 0; i < 3; ++i) {
          Check(run.reads[i].first == kFields[i]);
          Check(run.reads[i].second == Text(kFields[i]));  // nothing written in between
        }
        const std::string expected = NumberToText(EffectiveRate(TextToNumber(run.reads[0].second),
                                                                TextToNumber(run.reads[1].second),
                                                                TextToNumber(run.reads[2].second)));
        Check(gbk_text == expected);
      } else {
        Check(RunsClear(*run.binding));
        Check(gbk_text.empty());
        // The input fields first, in order.
        Check(run.writes == std::vector<Control>({TopUp, Bonus, Rate}));
      }
      run.reads.clear();
    } else {
      // The program only ever empties an input field.
      Check(gbk_text.empty());
    }
    if (!runs.empty()) runs.back().writes.push_back(field);
    FieldState& f = F(field);
    f = FieldState{Characters(gbk_text), 0, 0, false, false};
    Notify(field, Event::ContentChanged);
  }

  void GiveFocus(Control control) override {
    Check(InCycle(control));
    TakeFocus(control);
  }

  std::optional<Control> FocusedControl() const override { return focus; }
  bool IsAvailable(Control) const override { return true; }
  bool IsEnabled(Control) const override { return true; }
  void RequestClose() override { ++close_requests; }

  // The platform's focus change, whoever asks for it. Nothing: the focus
  // leaves the window.
  void TakeFocus(std::optional<Control> control) {
    if (focus == control) return;
    const std::optional<Control> losing = focus;
    focus = control;
    space_pressed.reset();
    if (losing) {
      if (IsField(*losing)) {
        FieldState& f = F(*losing);
        const int start = static_cast<int>(std::min(f.caret, f.anchor));
        if (auto rewrite = FocusLossRewrite(SettingsOf(*losing).input_mode, Text(*losing), start)) {
          f.chars = Characters(rewrite->text);
          f.caret = f.anchor =
              std::min(static_cast<std::size_t>(std::max(rewrite->caret, 0)), f.chars.size());
          f.pasted = false;  // the whole text is now the rewrite's number
          f.rewritten = !f.chars.empty();
          Notify(*losing, Event::ContentChanged);
        }
      }
      Notify(*losing, Event::LostFocus);
    }
    if (control) Notify(*control, Event::GotFocus);
  }

  // --- A single-line edit's own processing ---

  void Replace(Control field, std::vector<std::string> chars) {
    FieldState& f = F(field);
    const std::size_t start = std::min(f.caret, f.anchor);
    const std::size_t end = std::max(f.caret, f.anchor);
    const std::size_t n = chars.size();
    f.chars.erase(f.chars.begin() + static_cast<std::ptrdiff_t>(start),
                  f.chars.begin() + static_cast<std::ptrdiff_t>(end));
    f.chars.insert(f.chars.begin() + static_cast<std::ptrdiff_t>(start),
                   std::make_move_iterator(chars.begin()), std::make_move_iterator(chars.end()));
    f.caret = f.anchor = start + n;
    if (f.chars.empty()) f.pasted = f.rewritten = false;
    Notify(field, Event::ContentChanged);
  }

  bool HasSelection(Control field) { return F(field).caret != F(field).anchor; }

  // A paste takes the clipboard's first line, unfiltered.
  void Paste(Control field) {
    if (!IsField(field)) return;
    const std::string_view text(clipboard);
    const std::string_view line = text.substr(0, text.find_first_of(std::string_view("\0\r\n", 3)));
    if (line.empty() && !HasSelection(field)) return;
    if (!line.empty()) F(field).pasted = true;
    Replace(field, Characters(line));
  }

  void Copy(Control field) {
    FieldState& f = F(field);
    const std::size_t start = std::min(f.caret, f.anchor);
    const std::size_t end = std::max(f.caret, f.anchor);
    if (start == end) return;
    clipboard.clear();
    for (std::size_t i = start; i < end; ++i) clipboard += f.chars[i];
  }

  void Cut(Control field) {
    if (!HasSelection(field)) return;
    Copy(field);
    Replace(field, {});
  }

  void DeleteOne(Control field, int direction) {
    FieldState& f = F(field);
    if (!HasSelection(field)) {
      if (direction < 0 && f.caret > 0) --f.anchor;
      if (direction > 0 && f.caret < f.chars.size()) ++f.anchor;
      if (!HasSelection(field)) return;
    }
    Replace(field, {});
  }

  void MoveCaret(Control field, std::size_t to, bool extend) {
    FieldState& f = F(field);
    f.caret = std::min(to, f.chars.size());
    if (!extend) f.anchor = f.caret;
  }

  // A character the layer let through, as the edit control takes it.
  void TypeInto(Control field, int code) {
    if (!IsField(field)) return;
    if (!AcceptsTypedChar(SettingsOf(field).input_mode, code)) return;
    switch (code) {
      case 1:
        F(field).anchor = 0;
        F(field).caret = F(field).chars.size();
        return;
      case 3:
        Copy(field);
        return;
      case 8:
        DeleteOne(field, -1);
        return;
      case 22:
        Paste(field);
        return;
      case 24:
        Cut(field);
        return;
      default:
        break;
    }
    // Other control codes (Enter, Esc, Ctrl+Backspace's 127) insert nothing
    // in a single-line edit.
    if (code < 32 || code == 127) return;
    Replace(field, {GbkOf(code)});
  }

 private:
  void Notify(Control control, Event event) {
    if (layer) layer->RaiseEvent(control, event, NoArgs());
  }
};

void BeginRun(const Binding& binding, const EventArgs& args) {
  ++g_form->handler_runs;
  g_form->runs.push_back(Run{&binding, args, {}, {}});
}
void EndRun() {
  g_form->runs.pop_back();
}

// --- Keys as a US keyboard makes them -----------------------------------

constexpr int kVkBack = 8;
constexpr int kVkEnd = 35;
constexpr int kVkHome = 36;
constexpr int kVkLeft = 37;
constexpr int kVkUp = 38;
constexpr int kVkRight = 39;
constexpr int kVkInsert = 45;
constexpr int kVkDelete = 46;

constexpr std::array<int, 48> kKeys{
    kVkTab,    kVkReturn, kVkDown,   kVkUp,     kVkLeft,  kVkRight, kVkHome,    kVkEnd,
    kVkEscape, kVkBack,   kVkDelete, kVkInsert, kVkSpace, kVkShift, kVkControl, kVkMenu,
    kVkLShift, kVkRMenu,  '0',       '1',       '2',      '5',      '9',        'A',
    'C',       'D',       'E',       'V',       'X',      'Z',      96,         97,
    101,       105,       106,       107,       109,      110,      111,        187,
    189,       190,       191,       112,       255,      0,        92,         229};

// The character that TranslateMessage makes of a key, if any.
std::optional<int> CharacterOf(int vk, bool ctrl, bool shift, bool alt) {
  if (ctrl && !alt) {  // Ctrl+Alt is AltGr, which types
    if (vk >= 'A' && vk <= 'Z') return vk - 'A' + 1;
    if (vk == kVkBack) return 127;
    if (vk == kVkReturn) return 10;
    return std::nullopt;
  }
  switch (vk) {
    case kVkBack:
    case kVkTab:
    case kVkReturn:
    case kVkEscape:
    case kVkSpace:
      return vk;
    case 106:
      return '*';
    case 107:
      return '+';
    case 109:
      return '-';
    case 110:
      return '.';
    case 111:
      return '/';
    case 187:
      return shift ? '+' : '=';
    case 189:
      return shift ? '_' : '-';
    case 190:
      return shift ? '>' : '.';
    case 191:
      return shift ? '?' : '/';
    default:
      break;
  }
  if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
  if (vk >= 'A' && vk <= 'Z') return shift ? vk : vk + 32;
  if (vk >= 96 && vk <= 105) return vk - 96 + '0';
  return std::nullopt;
}

// The key that types an ASCII character, with Shift where it needs it.
std::pair<int, bool> KeyFor(char c) {
  if (c >= '0' && c <= '9') return {c, false};
  if (c >= 'a' && c <= 'z') return {c - 32, false};
  if (c >= 'A' && c <= 'Z') return {c, true};
  switch (c) {
    case '-':
      return {189, false};
    case '.':
      return {190, false};
    case '+':
      return {187, true};
    case ' ':
      return {kVkSpace, false};
    default:
      return {190, false};
  }
}

// --- The operator ---------------------------------------------------------

class Session {
 public:
  Session() {
    g_form = &form_;
    form_.layer = &layer_;
  }
  ~Session() { g_form = nullptr; }

  void Play(Reader& in) {
    // The window being built: whatever arrives before delivery starts is
    // neither consumed nor handled.
    for (int n = in.Byte() % 3; n > 0 && !in.Empty(); --n) {
      if (in.Byte() % 2 == 0) {
        RawInput(in);
      } else {
        const int runs = form_.handler_runs;
        Check(!layer_.RaiseEvent(AnyControl(in), Event::Clicked).ran);
        Check(form_.handler_runs == runs);
      }
      Settled();
    }
    for (Control c : kFields) Check(form_.Text(c).empty());
    // The cycle written out above is the layer's own.
    const std::vector<Control> candidates = layer_.FocusCandidates();
    Check(std::equal(candidates.begin(), candidates.end(), kCycle.begin(), kCycle.end()));
    layer_.StartDelivery();
    delivering_ = true;
    Activate();
    for (int steps = 0; !in.Empty() && steps < 4096; ++steps) {
      Step(in);
      Settled();
    }
  }

 private:
  // One operation: its first byte picks it, the following bytes are its
  // operands.
  void Step(Reader& in) {
    switch (in.Byte() % 11) {
      case 0: {  // a key pressed and released: key, modifiers
        const int vk = KeyCode(in);
        const int mods = in.Byte();
        Press(vk, mods & 1, mods & 2, mods & 4, true);
        break;
      }
      case 1: {  // a key pressed (or auto-repeated), not released
        const int vk = KeyCode(in);
        const int mods = in.Byte();
        Press(vk, mods & 1, mods & 2, mods & 4, false);
        break;
      }
      case 2: {  // a key released
        const int vk = KeyCode(in);
        const int mods = in.Byte();
        Release(vk, mods & 1, mods & 2, mods & 4);
        break;
      }
      case 3:  // characters typed on the keyboard: length, characters
        TypeText(in);
        break;
      case 4:  // a character delivered without a key
        TypeCharacter(in);
        break;
      case 5:  // a paste: route, field, length, text
        PasteText(in);
        break;
      case 6:  // a mouse click on a control
        Click(in);
        break;
      case 7: {  // a button reports a click (Space, an assistive tool)
        Clicked(AnyControl(in));
        break;
      }
      case 8: {  // the focus given to a control from outside
        const Control c = kCycle[static_cast<std::size_t>(in.Byte()) % kCycle.size()];
        if (!active_) Activate();
        form_.TakeFocus(c);
        break;
      }
      case 9:  // another window activated, or this one again
        if (active_) {
          Deactivate();
        } else {
          Activate();
        }
        break;
      default:
        RawInput(in);
        break;
    }
  }

  static Control AnyControl(Reader& in) { return static_cast<Control>(in.Byte() % kControlCount); }

  static int KeyCode(Reader& in) {
    const int pick = in.Byte();
    if (static_cast<std::size_t>(pick) < kKeys.size()) return kKeys[static_cast<std::size_t>(pick)];
    return pick;
  }

  // --- Checks ---

  void Settled() {
    Check(form_.runs.empty());
    Check(form_.close_requests == expected_closes_);
    if (active_) {
      Check(form_.focus.has_value() && InCycle(*form_.focus));
    } else {
      Check(!form_.focus.has_value());
    }
    for (Control c : {TopUp, Bonus, Rate}) {
      const FieldState& f = form_.F(c);
      Check(f.caret <= f.chars.size() && f.anchor <= f.chars.size());
      if (f.pasted) continue;
      std::string allowed(TypedAlphabet(SettingsOf(c).input_mode));
      if (f.rewritten) allowed += "e+";  // 1e+020 and the like
      for (char ch : form_.Text(c)) Check(allowed.find(ch) != std::string::npos);
    }
  }

  // Offers a message to the layer as the message loop does, and checks what
  // it did against the window-wide key rules and the handlers' bindings.
  bool Deliver(const InputMessage& m) {
    const int runs = form_.handler_runs;
    const int writes = form_.result_writes;
    const int spoken = form_.announcements;
    const bool key_down = m.kind == InputKind::KeyDown || m.kind == InputKind::SysKeyDown;
    const int key = m.key_code & 0xFF;  // 9, 13, 27 and 40 are no keypad keys
    const int mods = m.modifiers & 7;
    const bool ours = delivering_ && m.addressee != Addressee::Foreign;
    const bool to_control = m.addressee == Addressee::Control;
    const bool tab = ours && key_down && key == kVkTab && (mods == 0 || mods == kModShift);
    const bool escape = ours && key_down && key == kVkEscape && mods == 0;
    const std::optional<Control> from =
        to_control ? std::optional<Control>(m.control) : std::nullopt;
    const std::optional<Control> before = form_.focus;

    const bool consumed = layer_.PreTranslateInput(m);

    Check(consumed == (tab || escape));
    if (escape) ++expected_closes_;
    if (tab) {
      const std::optional<Control> next = CycleStep(from, mods == 0);
      Check(form_.focus == (next == from ? before : next));
    }
    if (!ours || consumed) {
      Check(form_.handler_runs == runs);
      Check(form_.result_writes == writes);
      Check(form_.announcements == spoken);
      return consumed;
    }
    if (!to_control) {
      Check(form_.handler_runs == runs);  // the window itself has no handlers
      return false;
    }
    const Control c = m.control;
    if (key_down && (key == kVkReturn || key == kVkDown)) {
      if (c == TopUp || c == Bonus) {
        const Control next = c == TopUp ? Bonus : Rate;
        Check(form_.focus == next && form_.Text(next).empty());
      } else if (c == Rate) {
        Check(form_.focus == Calculate);
      }
    }
    const bool calculates = key_down && c == Calculate && key == kVkReturn;
    Check(form_.result_writes == writes + (calculates ? 1 : 0));
    Check(form_.announcements == spoken + (calculates ? 1 : 0));
    if (m.kind == InputKind::LeftButtonDown && c != Result && IsField(c)) {
      Check(form_.Text(c).empty());
    }
    return false;
  }

  void Clicked(Control c) {
    const int runs = form_.handler_runs;
    const int writes = form_.result_writes;
    const int spoken = form_.announcements;
    const std::optional<Control> before = form_.focus;
    const RaiseOutcome outcome = layer_.RaiseEvent(c, Event::Clicked);
    Check(outcome.ran == (c == Calculate || c == Clear) && !outcome.result);
    Check(form_.handler_runs == runs + (outcome.ran ? 1 : 0));
    Check(form_.focus == before);  // neither handler moves the focus
    Check(form_.result_writes == writes + (outcome.ran ? 1 : 0));
    Check(form_.announcements == spoken + (c == Calculate ? 1 : 0));
    if (c == Clear) {
      for (Control f : kFields) Check(form_.Text(f).empty());
    }
  }

  // --- The window's activation ---

  void Activate() {
    active_ = true;
    // The platform gives the focus to the main window itself, and the layer
    // passes it on.
    layer_.OnWindowFocus();
    Check(form_.focus == (remembered_ ? *remembered_ : TopUp));
    remembered_.reset();
  }

  void Deactivate() {
    // Deactivation comes first, then the focus leaves the control.
    remembered_ = form_.focus;
    layer_.OnDeactivate();
    form_.TakeFocus(std::nullopt);
    active_ = false;
  }

  // --- Keyboard ---

  // Where a key message goes: the focused control; elsewhere while another
  // window is active.
  InputMessage KeyMessage(InputKind kind, int vk, bool ctrl, bool shift, bool alt) const {
    InputMessage m;
    m.kind = kind;
    m.key_code = FoldKeyCode(vk);
    m.modifiers = ModifierState(ctrl, shift, alt, vk);
    if (!active_) {
      m.addressee = Addressee::Foreign;
    } else if (form_.focus) {
      m.addressee = Addressee::Control;
      m.control = *form_.focus;
    } else {
      m.addressee = Addressee::MainWindow;
    }
    return m;
  }

  void Press(int vk, bool ctrl, bool shift, bool alt, bool release) {
    const bool system = alt && !ctrl;
    const InputMessage down =
        KeyMessage(system ? InputKind::SysKeyDown : InputKind::KeyDown, vk, ctrl, shift, alt);
    if (!Deliver(down) && down.addressee == Addressee::Control) {
      const Control target = down.control;
      KeyDownProcessing(target, vk, ctrl, shift, alt);
      if (const std::optional<int> ch = CharacterOf(vk, ctrl, shift, alt)) {
        // The character goes where the key went, even when the focus has
        // moved on meanwhile.
        InputMessage m = down;
        m.kind = InputKind::Other;  // a character: the layer acts on keys, not on what they type
        m.key_code = *ch;
        m.modifiers = 0;
        if (!Deliver(m) && !system) Typed(target, *ch);
      }
    }
    if (release) Release(vk, ctrl, shift, alt);
  }

  void Release(int vk, bool ctrl, bool shift, bool alt) {
    const InputMessage up = KeyMessage(InputKind::Other, vk, ctrl, shift, alt);  // a release
    if (Deliver(up) || up.addressee != Addressee::Control) return;
    // A button held down by Space clicks when it is released.
    if (vk == kVkSpace && form_.space_pressed == up.control) {
      form_.space_pressed.reset();
      Clicked(up.control);
    }
  }

  void KeyDownProcessing(Control c, int vk, bool ctrl, bool shift, bool alt) {
    if (IsButton(c)) {
      if (vk == kVkSpace && !alt) form_.space_pressed = c;
      return;
    }
    if (!IsField(c) || (alt && !ctrl)) return;  // a system key moves nothing
    FieldState& f = form_.F(c);
    switch (vk) {
      case kVkLeft:
      case kVkUp:
        form_.MoveCaret(c, f.caret > 0 ? f.caret - 1 : 0, shift);
        break;
      case kVkRight:
      case kVkDown:
        form_.MoveCaret(c, f.caret + 1, shift);
        break;
      case kVkHome:
        form_.MoveCaret(c, 0, shift);
        break;
      case kVkEnd:
        form_.MoveCaret(c, f.chars.size(), shift);
        break;
      case kVkDelete:
        if (shift) {
          form_.Cut(c);
        } else {
          form_.DeleteOne(c, +1);
        }
        break;
      case kVkInsert:
        if (shift) form_.Paste(c);
        if (ctrl) form_.Copy(c);
        break;
      default:
        break;
    }
  }

  // A character the layer let through to a control.
  void Typed(Control c, int code) {
    form_.TypeInto(c, code);
    // A digit, or a minus sign, always goes into a numeric field, as does a
    // point into the rate field.
    if (c == Result || !IsField(c)) return;
    const bool point = code == '.' && c == Rate;
    if ((code >= '0' && code <= '9') || code == '-' || point) {
      const FieldState& f = form_.F(c);
      Check(f.caret > 0 && f.chars[f.caret - 1] == std::string(1, static_cast<char>(code)));
    }
  }

  void TypeText(Reader& in) {
    static constexpr std::string_view kTyping = "0123456789.-0123456789.-eEdD+ a";
    for (int n = in.Byte() % 16; n > 0; --n) {
      const char c = kTyping[static_cast<std::size_t>(in.Byte()) % kTyping.size()];
      const auto [vk, shift] = KeyFor(c);
      Press(vk, false, shift, false, true);
    }
  }

  // A character message on its own, as an input method or a tool sends it.
  void TypeCharacter(Reader& in) {
    std::vector<int> codes;
    const int kind = in.Byte();
    const int pick = in.Byte();
    const Wide& wide = kWide[static_cast<std::size_t>(pick) % kWide.size()];
    switch (kind % 6) {
      case 0:  // any ASCII code, control characters included
        codes.push_back(pick & 0x7F);
        break;
      case 1: {
        static constexpr std::string_view kLikely = "0123456789.-eEdD+ ";
        codes.push_back(kLikely[static_cast<std::size_t>(pick) % kLikely.size()]);
        break;
      }
      case 2:  // a wide character as one UTF-16 unit
        codes.push_back(wide.code);
        break;
      case 3:  // a double-byte character as its two code page 936 bytes
        codes.push_back(static_cast<unsigned char>(wide.gbk[0]));
        codes.push_back(static_cast<unsigned char>(wide.gbk[1]));
        break;
      case 4:  // a surrogate pair, or half of one
        if (pick % 3 != 2) codes.push_back(0xD83D);
        if (pick % 3 != 1) codes.push_back(0xDE00);
        break;
      default:  // any code at all
        codes.push_back(in.Int32());
        break;
    }
    if (!active_ || !form_.focus) {
      for (int code : codes) {
        InputMessage m = KeyMessage(InputKind::Other, 0, false, false, false);
        m.key_code = code;
        Deliver(m);
      }
      return;
    }
    const Control target = *form_.focus;
    if (kind % 6 == 3) {
      // The edit control puts the two bytes together; both must pass.
      bool pass = true;
      for (int code : codes) {
        InputMessage m = KeyMessage(InputKind::Other, 0, false, false, false);
        m.key_code = code;
        pass = !Deliver(m) && pass && AcceptsTypedChar(SettingsOf(target).input_mode, code);
      }
      if (pass && IsField(target)) form_.Replace(target, {std::string(wide.gbk)});
      return;
    }
    for (int code : codes) {
      InputMessage m = KeyMessage(InputKind::Other, 0, false, false, false);
      m.key_code = code;
      if (!Deliver(m)) Typed(target, code);
    }
  }

  void PasteText(Reader& in) {
    const int route = in.Byte() % 4;
    const Control field = kFields[static_cast<std::size_t>(in.Byte()) % kFields.size()];
    form_.clipboard = in.Bytes(static_cast<std::size_t>(in.Byte() % 64));
    switch (route) {
      case 0:  // Ctrl+V in the focused control
        Press('V', true, false, false, true);
        break;
      case 1:  // Shift+Insert
        Press(kVkInsert, false, true, false, true);
        break;
      case 2: {  // the field's context menu, which focuses it first
        if (!active_) Activate();
        InputMessage m;
        m.addressee = Addressee::Control;
        m.control = field;
        m.kind = InputKind::Other;  // the right button's press and release
        Deliver(m);
        Deliver(m);
        form_.TakeFocus(field);
        form_.Paste(field);
        break;
      }
      default:  // the middle button pastes the X11 selection where it is
        if (!active_) Activate();
        form_.F(field).anchor = form_.F(field).caret;
        form_.Paste(field);
        break;
    }
  }

  // --- Mouse ---

  void Click(Reader& in) {
    const Control c = AnyControl(in);
    const int flags = in.Byte();
    const bool on_text_line = (flags & 1) != 0;  // fields: not the border
    const bool release_over = (flags & 2) != 0;  // buttons: released where pressed
    const bool twice = (flags & 4) != 0;
    const bool ctrl = (flags & 8) != 0, shift = (flags & 16) != 0, alt = (flags & 32) != 0;
    const int x = in.Byte();
    in.Byte();  // where on the line: the layer is not told
    // A click into an inactive window activates it first.
    if (!active_) Activate();
    InputMessage m;
    m.addressee = Addressee::Control;
    m.control = c;
    m.modifiers = ModifierState(ctrl, shift, alt, 0);
    if (SettingsOf(c).kind == ControlKind::Label) {
      // A caption lets the mouse through to the window beneath.
      if ((flags & 64) != 0) m.addressee = Addressee::MainWindow;
      m.kind = InputKind::LeftButtonDown;
      Deliver(m);
      m.kind = InputKind::Other;  // the release
      Deliver(m);
      return;
    }
    if (IsField(c) && !on_text_line) return;  // the border takes no click
    m.kind = InputKind::LeftButtonDown;
    const bool consumed = Deliver(m);
    if (!consumed) {
      form_.TakeFocus(c);
      if (IsField(c)) form_.MoveCaret(c, static_cast<std::size_t>(x / 6), shift);
    }
    m.kind = InputKind::Other;  // the release
    Deliver(m);
    if (IsButton(c) && release_over) Clicked(c);
    if (twice && IsField(c)) {
      // The second press of a double click is no press: it selects the text.
      if (!Deliver(m)) {
        form_.F(c).anchor = 0;
        form_.F(c).caret = form_.F(c).chars.size();
      }
      Deliver(m);
    }
  }

  // --- Anything at all ---

  // A message of any kind and content for any addressee, without the
  // control's own processing after it.
  void RawInput(Reader& in) {
    InputMessage m;
    m.kind = static_cast<InputKind>(in.Byte() % (static_cast<int>(InputKind::Other) + 1));
    m.addressee = static_cast<Addressee>(in.Byte() % 3);
    m.control = AnyControl(in);
    const int shape = in.Byte();
    m.key_code = (shape & 1) != 0 ? in.Int32() : KeyCode(in);
    m.modifiers = (shape & 2) != 0 ? in.Int32() : in.Byte() % 8;
    if (delivering_ && m.addressee != Addressee::Foreign && !active_) Activate();
    Deliver(m);
  }

  EventForm form_;
  EventLayer layer_{form_, RecordedBindings()};
  bool delivering_ = false;
  bool active_ = false;
  std::optional<Control> remembered_;
  int expected_closes_ = 0;
};

}  // namespace
}  // namespace quvenda

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quvenda::Reader in(data, size);
  quvenda::Session session;
  session.Play(in);
  return 0;
}
