#pragma once
// Scenarios as data: what an operator does to the program and what must then
// be seen, read from the plain-text files of this folder (README.md has the
// grammar). The Windows driver and the Linux runner both execute the very
// same files; only the standard library is used, so that MinGW and g++ build
// this alike.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/controls.h"

namespace quvenda::scenario {

// The keys a step can name. Each runner maps them to its platform's own key
// (a virtual-key code, an X keysym).
enum class Key : int {
  Enter, KpEnter, Down, Up, Left, Right, Home, End, Delete, Insert, Backspace, Tab, Esc, Space,
  F4, Minus, Period,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  D0, D1, D2, D3, D4, D5, D6, D7, D8, D9,
  Kp0, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9,
  KpMinus, KpPoint, KpSlash, KpStar, KpPlus,
};
std::string_view KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);
bool IsKeypad(Key key);

inline constexpr int kCtrl = 1, kShift = 2, kAlt = 4;  // as the modifier state counts them

struct Stroke {
  Key key = Key::Enter;
  int modifiers = 0;  // kCtrl | kShift | kAlt
  bool numlock = true;  // the NumLock state the key is pressed with
  friend bool operator==(const Stroke&, const Stroke&) = default;
};

// Where a mouse step lands: a control's middle (a field's text line), or the
// strip of a field's border just above or just below its text line.
enum class Strip : int { Neither, Upper, Lower };

enum class CloseRoute : int { Esc, AltF4, Button, SystemMenu };

enum class StepKind : int {
  Type,  // text: each character typed as a key press
  Key,  // stroke: pressed and released
  Down,  // stroke, repeats: pressed and held, auto-repeated `repeats` times
  Up,  // stroke: released
  Hold,  // stroke, repeats: pressed, auto-repeated `repeats` times, released
  Click,  // control, strip
  DoubleClick,  // control, strip
  Press,  // control, strip: the left button pressed there and held
  Release,  // the left button released where the pointer is
  Paste,  // text: put on the clipboard, then Ctrl+V
  Clipboard,  // text: put on the clipboard, nothing pressed
  Deactivate,  // another window becomes the active one
  Activate,  // the program's window becomes active again
  Close,  // route
  ExpectTexts,  // texts
  ExpectFocus,  // focus (nothing: no control of the window has it)
  ExpectCaret,  // control, number: caret there with nothing selected
  ExpectExit,  // number: the process ended with this code
};

struct Step {
  StepKind kind = StepKind::Type;
  int line = 0;
  std::u32string text;
  Stroke stroke;
  int repeats = 0;
  int hold_ms = 0;  // as written, for printing
  Control control = Control::TopUp;
  Strip strip = Strip::Neither;  // on a strip of a field's border
  CloseRoute route = CloseRoute::Esc;
  std::vector<std::pair<Control, std::u32string>> texts;
  std::optional<Control> focus;
  int number = 0;
  bool IsExpectation() const { return kind >= StepKind::ExpectTexts; }
};

struct Scenario {
  std::string title;
  std::string file;
  int line = 0;
  std::vector<Step> steps;
};

struct ParseError {
  std::string file;
  int line = 0;
  std::string message;
  std::string Describe() const;  // file:line: message
};

struct Parsed {
  std::vector<Scenario> scenarios;
  std::vector<ParseError> errors;
};

// Reads one file's text (UTF-8). Every malformed line is reported; the
// scenarios that parsed are kept.
Parsed Parse(std::string_view text, std::string_view file);

// Auto-repeats in a hold of `ms`: the first after 500 ms, then one every
// 33 ms, the keyboard's default delay and rate on Windows.
int RepeatsFor(int ms);

// The keyboard steps, which every runner plays alike from its three ways of
// sending keys: a character typed, a stroke held down with a number of
// auto-repeats, a stroke released. Any other step is left to the runner.
template <typename TypeChar, typename HoldDown, typename Release>
void PlayKeyboardStep(const Step& step, TypeChar type_char, HoldDown hold_down, Release release) {
  switch (step.kind) {
    case StepKind::Type:
      for (char32_t c : step.text) type_char(c);
      break;
    case StepKind::Key:
      hold_down(step.stroke, 0);
      release(step.stroke);
      break;
    case StepKind::Down:
      hold_down(step.stroke, step.repeats);
      break;
    case StepKind::Up:
      release(step.stroke);
      break;
    case StepKind::Hold:
      hold_down(step.stroke, step.repeats);
      release(step.stroke);
      break;
    default:
      break;
  }
}

// A step written back as a line of the format (without indentation); parsing
// the line gives the step again.
std::string Format(const Step& step);

// A text as the format writes it: quoted, escaped, long runs of one
// character as "c"*N.
std::string Quote(std::u32string_view text);

// The parsed files as JSON, for runners in other languages (the page's, in
// JavaScript), which then need no reader of their own: {"scenarios":
// [{"title", "file", "line", "steps": [STEP…]}…], "errors": [{"file",
// "line", "message"}…]}. A STEP has every member of Step, named in
// camelCase: "kind" ("type", "key", "down", "up", "hold", "click",
// "doubleClick", "press", "release", "paste", "clipboard", "deactivate",
// "activate", "close", "expectTexts", "expectFocus", "expectCaret",
// "expectExit"), "line", "text", "stroke" ({"key" (KeyName), "modifiers",
// "numlock"}, null for a step without a key), "repeats", "holdMs",
// "control" (a form name), "strip" ("neither", "upper", "lower"), "route"
// ("esc", "alt-f4", "button", "sysmenu"), "texts" ([[FIELD, TEXT]…]),
// "focus" (a form name or null), "number", and "format", the step as Format
// writes it. Texts are strings of the characters as read (a character
// beyond the BMP as its surrogate pair, everything outside printable ASCII
// escaped).
std::string ToJson(const Parsed& parsed);

// The words of the format as JSON: {"controls": [every form name, in table
// order], "fields": [the fields' names], "keys": [every KEY], "keypad":
// [the keypad's KEYs], "modifiers": {"ctrl", "shift", "alt"} (the bits),
// "expectations": [the kinds that are expectations]}.
std::string VocabularyJson();

// A text as a JSON string (with its quotes).
std::string JsonString(std::u32string_view text);

std::string_view ControlName(Control control);
std::optional<Control> ControlFromName(std::string_view name);

std::u32string FromUtf8(std::string_view utf8);  // invalid bytes become U+FFFD
std::string ToUtf8(std::u32string_view text);

}  // namespace quvenda::scenario
