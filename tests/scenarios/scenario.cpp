/*
 * Reads the scenario script format into `Parsed` scenarios and steps, writes steps back as script
 * text, and exports parse results and the script vocabulary as JSON. `Parse` splits the text into
 * lines: an unindented line opens a scenario, and each indented line goes through `ParseStep`,
 * which reads words, quoted texts and numbers through one `Cursor` per line and keeps only its
 * first error. `Format` and `Quote` write steps in the form `ParseStep` and `QuotedPiece` read.
 * The key table here and `kControls` supply names both ways, and `FromUtf8` and `ToUtf8` convert
 * between the script's UTF-8 and the `std::u32string` texts the steps hold.
 */
#include "tests/scenarios/scenario.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <iterator>

namespace quvenda::scenario {
namespace {

// One row of the key table; `KeyName` and `KeyFromName` scan the table in order, so with a
// duplicate the first row wins in both directions.
struct KeyRow {
  Key key;
  std::string_view name;
};
// Names are matched exactly and case-sensitively. This order is also the order of the "keys" and
// "keypad" lists in `VocabularyJson`.
constexpr KeyRow kKeys[] = {
    {Key::Enter, "Enter"},     {Key::KpEnter, "KP_Enter"},   {Key::Down, "Down"},
    {Key::Up, "Up"},           {Key::Left, "Left"},          {Key::Right, "Right"},
    {Key::Home, "Home"},       {Key::End, "End"},            {Key::Delete, "Delete"},
    {Key::Insert, "Insert"},   {Key::Backspace, "Backspace"}, {Key::Tab, "Tab"},
    {Key::Esc, "Esc"},         {Key::Space, "Space"},        {Key::F4, "F4"},
    {Key::Minus, "Minus"},     {Key::Period, "Period"},
    {Key::A, "A"}, {Key::B, "B"}, {Key::C, "C"}, {Key::D, "D"}, {Key::E, "E"}, {Key::F, "F"},
    {Key::G, "G"}, {Key::H, "H"}, {Key::I, "I"}, {Key::J, "J"}, {Key::K, "K"}, {Key::L, "L"},
    {Key::M, "M"}, {Key::N, "N"}, {Key::O, "O"}, {Key::P, "P"}, {Key::Q, "Q"}, {Key::R, "R"},
    {Key::S, "S"}, {Key::T, "T"}, {Key::U, "U"}, {Key::V, "V"}, {Key::W, "W"}, {Key::X, "X"},
    {Key::Y, "Y"}, {Key::Z, "Z"},
    {Key::D0, "0"}, {Key::D1, "1"}, {Key::D2, "2"}, {Key::D3, "3"}, {Key::D4, "4"},
    {Key::D5, "5"}, {Key::D6, "6"}, {Key::D7, "7"}, {Key::D8, "8"}, {Key::D9, "9"},
    {Key::Kp0, "KP_0"}, {Key::Kp1, "KP_1"}, {Key::Kp2, "KP_2"}, {Key::Kp3, "KP_3"},
    {Key::Kp4, "KP_4"}, {Key::Kp5, "KP_5"}, {Key::Kp6, "KP_6"}, {Key::Kp7, "KP_7"},
    {Key::Kp8, "KP_8"}, {Key::Kp9, "KP_9"},
    {Key::KpMinus, "KP_Minus"}, {Key::KpPoint, "KP_Point"}, {Key::KpSlash, "KP_Slash"},
    {Key::KpStar, "KP_Star"},   {Key::KpPlus, "KP_Plus"},
};

// Word separators. A newline is not among them because `Parse` has already cut the text into
// lines; a CR is included so that stray carriage returns act as spaces.
constexpr std::string_view kSpace = " \t\r";

// One line cut into words; a quoted text (with its *N repeats) is one piece.
struct Cursor {
  // The unread part of the line; every reader consumes from its front, so the order of calls is
  // the order of the words.
  std::string_view rest;
  // The first failure only: `Fail` never overwrites it, so the follow-on failures of a cascade
  // cannot hide the cause.
  std::string error;

  void SkipSpace() {
    const auto n = rest.find_first_not_of(kSpace);
    rest = n == std::string_view::npos ? std::string_view() : rest.substr(n);
  }
  bool AtEnd() {
    SkipSpace();
    return rest.empty();
  }
  // Returns the next run of non-separator characters, or an empty view at the end of the line. It
  // knows nothing of quotes, so a quoted text with spaces inside must be read with `Text`.
  std::string_view Word() {
    SkipSpace();
    const auto n = rest.find_first_of(kSpace);
    const std::string_view word = rest.substr(0, n);
    rest = n == std::string_view::npos ? std::string_view() : rest.substr(n);
    return word;
  }
  bool PeekQuote() {
    SkipSpace();
    return !rest.empty() && rest.front() == '"';
  }
  // Gives -1 for any character that is not a hex digit; both letter cases are accepted, matching
  // the uppercase digits `Quote` writes.
  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // "text" with \\ \" \0 \t \n \r \u{HEX}, then an optional *COUNT.
  bool QuotedPiece(std::u32string& out) {
    // Precondition: after the spaces, `rest` starts at a double quote, which callers check with
    // `PeekQuote`; `i` starts at 1 to skip that quote. Plain characters are collected as bytes in
    // `raw` and decoded as UTF-8 at the end, so multibyte characters pass through whole.
    SkipSpace();
    std::string raw;
    std::size_t i = 1;
    for (;; ++i) {
      // Running off the line before a closing quote fails, as does a backslash at the very end
      // (below).
      if (i >= rest.size()) return Fail("a quoted text is not closed");
      const char c = rest[i];
      if (c == '"') break;
      if (c != '\\') {
        raw += c;
        continue;
      }
      if (++i >= rest.size()) return Fail("a quoted text is not closed");
      std::u32string code;
      switch (rest[i]) {
        case '\\': raw += '\\'; break;
        case '"': raw += '"'; break;
        case '0': code = U'\0'; break;
        case 't': raw += '\t'; break;
        case 'n': raw += '\n'; break;
        case 'r': raw += '\r'; break;
        case 'u': {
          if (i + 1 >= rest.size() || rest[i + 1] != '{') return Fail("\\u needs {HEX}");
          std::uint32_t value = 0;
          std::size_t j = i + 2, digits = 0;
          // Reads digits up to the closing brace; a non-hex character or a seventh digit fails at
          // once.
          for (; j < rest.size() && rest[j] != '}'; ++j, ++digits) {
            const int h = Hex(rest[j]);
            if (h < 0 || digits >= 6) return Fail("\\u{...} takes one to six hex digits");
            value = value * 16 + static_cast<std::uint32_t>(h);
          }
          if (j >= rest.size() || digits == 0 || value > 0x10FFFF) {
            return Fail("\\u{...} takes one to six hex digits");
          }
          code = std::u32string(1, static_cast<char32_t>(value));
          i = j;
          break;
        }
        default:
          return Fail(std::string("unknown escape \\") + rest[i]);
      }
      if (!code.empty()) {
        // Flush what came before as UTF-8, then the code point itself.
        out += FromUtf8(raw);
        raw.clear();
        out += code;
      }
    }
    std::u32string piece = FromUtf8(raw);
    // Drops everything through the closing quote.
    rest = rest.substr(i + 1);
    // The `*` must follow the quote with no space. Its count is the next word, read by `Number`,
    // so `"0"*2000` gives 2000 zeros and a count of 0 or a negative count fails.
    if (!rest.empty() && rest.front() == '*') {
      rest = rest.substr(1);
      const std::string_view count = Word();
      int n = 0;
      if (!Number(count, n) || n < 1) return Fail("*N wants a count of 1 or more");
      std::u32string repeated;
      for (int k = 0; k < n; ++k) repeated += piece;
      piece = std::move(repeated);
    } else if (!rest.empty() && kSpace.find(rest.front()) == std::string_view::npos) {
      return Fail("a quoted text runs into other characters");
    }
    out += piece;
    return true;
  }
  // One or more quoted pieces, joined.
  bool Text(std::u32string& out) {
    // Consecutive pieces are concatenated, as in `"0.5" "0"*2000`; at least one piece must be
    // present.
    if (!PeekQuote()) return Fail("a quoted text is wanted");
    while (PeekQuote()) {
      if (!QuotedPiece(out)) return false;
    }
    return true;
  }
  // At most nine characters keeps the value within `int` (999999999 is below 2^31), so no overflow
  // check is needed. An optional leading minus is allowed, but a lone "-" and any plus sign are
  // rejected; "-0" gives 0.
  static bool Number(std::string_view word, int& out) {
    if (word.empty() || word.size() > 9) return false;
    int value = 0;
    bool negative = false;
    std::size_t i = 0;
    if (word[0] == '-') {
      negative = true;
      i = 1;
      if (word.size() == 1) return false;
    }
    for (; i < word.size(); ++i) {
      if (word[i] < '0' || word[i] > '9') return false;
      value = value * 10 + (word[i] - '0');
    }
    out = negative ? -value : value;
    return true;
  }
  // Always returns false, so that callers can write `return cursor.Fail(...)`.
  bool Fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }
};

// Peels `Ctrl+`, `Shift+` and `Alt+` prefixes off the front in any order, OR-ing their bits, so
// "Shift+Ctrl+Tab" gives Ctrl|Shift with Tab. A `+` at the very end of the word is not taken as a
// separator. The stroke is reset first, so nothing from an earlier use survives.
bool ParseStroke(std::string_view word, Stroke& stroke, Cursor& cursor) {
  stroke = Stroke{};
  for (;;) {
    const auto plus = word.find('+');
    if (plus == std::string_view::npos || plus + 1 == word.size()) break;
    const std::string_view modifier = word.substr(0, plus);
    if (modifier == "Ctrl") {
      stroke.modifiers |= kCtrl;
    } else if (modifier == "Shift") {
      stroke.modifiers |= kShift;
    } else if (modifier == "Alt") {
      stroke.modifiers |= kAlt;
    } else {
      return cursor.Fail("unknown modifier " + std::string(modifier));
    }
    word = word.substr(plus + 1);
  }
  const auto key = KeyFromName(word);
  if (!key) return cursor.Fail("unknown key " + std::string(word));
  stroke.key = *key;
  return true;
}

// `numlock on` or `numlock off` after a key; on when left out.
bool ParseNumLock(Stroke& stroke, Cursor& cursor) {
  // At the end of the line the stroke is left as it is; anything after `numlock on|off` is caught
  // by the final end check in `ParseStep`.
  if (cursor.AtEnd()) return true;
  if (cursor.Word() != "numlock") return cursor.Fail("only `numlock on|off` may follow a key");
  const std::string_view state = cursor.Word();
  if (state != "on" && state != "off") return cursor.Fail("numlock is on or off");
  stroke.numlock = state == "on";
  return true;
}

// Looks the name up in `kControls` by exact match.
bool ParseControl(std::string_view word, Control& control, Cursor& cursor) {
  const auto found = ControlFromName(word);
  if (!found) return cursor.Fail("unknown control " + std::string(word));
  control = *found;
  return true;
}

bool IsField(Control control) { return SettingsOf(control).kind == ControlKind::Field; }

// The control word is required. The optional `strip above|below` applies to fields only; without
// it, `step.strip` is not touched.
bool ParseMouse(Step& step, Cursor& cursor) {
  if (!ParseControl(cursor.Word(), step.control, cursor)) return false;
  if (cursor.AtEnd()) return true;
  if (cursor.Word() != "strip") return cursor.Fail("only `strip above|below` may follow the control");
  if (!IsField(step.control)) return cursor.Fail("only a field has a strip");
  const std::string_view where = cursor.Word();
  if (where != "above" && where != "below") return cursor.Fail("a strip is above or below");
  step.strip = where == "above" ? Strip::Upper : Strip::Lower;
  return true;
}

// The "ms" suffix is tried first, so "600ms" is never read as a count of seconds; milliseconds are
// limited only by `Number`'s nine characters. Seconds run from 0 to 60, so "2s" gives 2000.
bool ParseDuration(std::string_view word, int& ms, Cursor& cursor) {
  int value = 0;
  if (word.size() > 2 && word.substr(word.size() - 2) == "ms" &&
      Cursor::Number(word.substr(0, word.size() - 2), value) && value >= 0) {
    ms = value;
    return true;
  }
  if (word.size() > 1 && word.back() == 's' && Cursor::Number(word.substr(0, word.size() - 1), value) &&
      value >= 0 && value <= 60) {
    ms = value * 1000;
    return true;
  }
  return cursor.Fail("a duration is like 600ms or 2s");
}

// The verb selects the step kind, each branch consumes its own words, and the check at the end
// rejects any leftover words. Success also requires that no error was recorded on this cursor.
bool ParseStep(std::string_view text, Step& step, Cursor& cursor) {
  cursor.rest = text;
  const std::string_view verb = cursor.Word();
  if (verb == "type") {
    step.kind = StepKind::Type;
    if (cursor.PeekQuote()) {
      if (!cursor.Text(step.text)) return false;
    } else {
      // Without quotes, `type` takes the rest of the line literally, minus trailing separators, so
      // `type 12 34` types "12 34", inner space included, and no escapes are read.
      cursor.SkipSpace();
      std::string_view rest = cursor.rest;
      while (!rest.empty() && kSpace.find(rest.back()) != std::string_view::npos) {
        rest.remove_suffix(1);
      }
      step.text = FromUtf8(rest);
      cursor.rest = {};
    }
    // Also rejects `type ""`, which parses as a quoted text but is empty.
    if (step.text.empty()) return cursor.Fail("type wants a text");
  } else if (verb == "key" || verb == "up") {
    step.kind = verb == "key" ? StepKind::Key : StepKind::Up;
    if (!ParseStroke(cursor.Word(), step.stroke, cursor) || !ParseNumLock(step.stroke, cursor)) {
      return false;
    }
  } else if (verb == "hold" || verb == "down") {
    step.kind = verb == "hold" ? StepKind::Hold : StepKind::Down;
    if (!ParseStroke(cursor.Word(), step.stroke, cursor)) return false;
    // A duration is a must for hold; down without one is a bare press.
    const std::string_view saved = cursor.rest;
    const std::string_view word = cursor.Word();
    if (step.kind == StepKind::Hold || (!word.empty() && word != "numlock")) {
      if (!ParseDuration(word, step.hold_ms, cursor)) return false;
    } else {
      cursor.rest = saved;
    }
    // Set for both kinds; for a `down` without a duration it uses whatever `hold_ms` the step
    // already holds.
    step.repeats = RepeatsFor(step.hold_ms);
    if (!ParseNumLock(step.stroke, cursor)) return false;
  } else if (verb == "click" || verb == "double-click" || verb == "press") {
    step.kind = verb == "click" ? StepKind::Click
                : verb == "press" ? StepKind::Press
                                  : StepKind::DoubleClick;
    if (!ParseMouse(step, cursor)) return false;
  } else if (verb == "release") {
    step.kind = StepKind::Release;
  } else if (verb == "paste" || verb == "clipboard") {
    step.kind = verb == "paste" ? StepKind::Paste : StepKind::Clipboard;
    if (!cursor.Text(step.text)) return false;
  } else if (verb == "deactivate") {
    step.kind = StepKind::Deactivate;
  } else if (verb == "activate") {
    step.kind = StepKind::Activate;
  } else if (verb == "close") {
    step.kind = StepKind::Close;
    const std::string_view route = cursor.Word();
    if (route == "esc") {
      step.route = CloseRoute::Esc;
    } else if (route == "alt-f4") {
      step.route = CloseRoute::AltF4;
    } else if (route == "button") {
      step.route = CloseRoute::Button;
    } else if (route == "sysmenu") {
      step.route = CloseRoute::SystemMenu;
    } else {
      return cursor.Fail("close by esc, alt-f4, button or sysmenu");
    }
  } else if (verb == "expect") {
    const std::string_view what = cursor.Word();
    if (what == "focus") {
      step.kind = StepKind::ExpectFocus;
      const std::string_view name = cursor.Word();
      // `none` leaves `step.focus` empty, and `Format` writes "none" back for that case; a missing
      // name reaches `ParseControl` as an empty word and fails.
      if (name != "none") {
        Control control{};
        if (!ParseControl(name, control, cursor)) return false;
        step.focus = control;
      }
    } else if (what == "caret") {
      step.kind = StepKind::ExpectCaret;
      if (!ParseControl(cursor.Word(), step.control, cursor)) return false;
      if (!IsField(step.control)) return cursor.Fail("only a field has a caret");
      // The position must be a non-negative number; an exit code may be any number, negatives
      // included.
      if (!Cursor::Number(cursor.Word(), step.number) || step.number < 0) {
        return cursor.Fail("expect caret FIELD POSITION");
      }
    } else if (what == "exit") {
      step.kind = StepKind::ExpectExit;
      if (!Cursor::Number(cursor.Word(), step.number)) return cursor.Fail("expect exit CODE");
    } else {
      step.kind = StepKind::ExpectTexts;
      std::string_view name = what;
      // Reads pairs of field and quoted text until the line ends, so a single step can expect
      // several fields at once.
      for (;;) {
        Control control{};
        if (!ParseControl(name, control, cursor)) return false;
        if (!IsField(control)) return cursor.Fail("only a field has a text to expect");
        std::u32string expected;
        if (!cursor.Text(expected)) return false;
        step.texts.emplace_back(control, std::move(expected));
        if (cursor.AtEnd()) break;
        name = cursor.Word();
      }
    }
  } else if (verb.empty()) {
    return cursor.Fail("an empty step");
  } else {
    return cursor.Fail("unknown step " + std::string(verb));
  }
  // The message quotes the unread rest of the line.
  if (!cursor.AtEnd()) return cursor.Fail("more than the step takes: " + std::string(cursor.rest));
  return cursor.error.empty();
}

// Modifiers are always written in the order Ctrl, Shift, Alt, whatever order the script used. The
// numlock words appear only when numlock is off; `down` and `hold` pass false and append them
// after the duration, because `ParseStep` reads numlock after the duration.
std::string StrokeText(const Stroke& stroke, bool with_numlock) {
  std::string out;
  if (stroke.modifiers & kCtrl) out += "Ctrl+";
  if (stroke.modifiers & kShift) out += "Shift+";
  if (stroke.modifiers & kAlt) out += "Alt+";
  out += KeyName(stroke.key);
  if (with_numlock && !stroke.numlock) out += " numlock off";
  return out;
}

}  // namespace

// Returns "?" for a key that is not in the table, a name that `KeyFromName` would not accept back.
std::string_view KeyName(Key key) {
  for (const KeyRow& row : kKeys) {
    if (row.key == key) return row.name;
  }
  return "?";
}

std::optional<Key> KeyFromName(std::string_view name) {
  for (const KeyRow& row : kKeys) {
    if (row.name == name) return row.key;
  }
  return std::nullopt;
}

// Every key at or after `Kp0` in `Key`'s declared order counts as keypad, as does `KpEnter`; a new
// key declared after `Kp0` becomes a keypad key.
bool IsKeypad(Key key) { return key >= Key::Kp0 || key == Key::KpEnter; }

std::string_view ControlName(Control control) { return SettingsOf(control).name; }

std::optional<Control> ControlFromName(std::string_view name) {
  for (const ControlSettings& row : kControls) {
    if (row.name == name) return row.control;
  }
  return std::nullopt;
}

// For example "steps.scn:12: unknown key Foo".
std::string ParseError::Describe() const {
  return file + ":" + std::to_string(line) + ": " + message;
}

// Holds under 500 ms give no repeats; from there, one repeat plus one for every 33 ms. For
// example, 500 gives 1, 600 gives 1 + 100/33 = 4, and 1200 gives 1 + 700/33 = 22.
int RepeatsFor(int ms) { return ms < 500 ? 0 : 1 + (ms - 500) / 33; }

// Lines are counted from 1, including blank lines and comment lines, so error lines and step lines
// match the file. A line that starts without a separator becomes a title, taken whole, trailing
// spaces included.
Parsed Parse(std::string_view text, std::string_view file) {
  Parsed parsed;
  int number = 0;
  // Once a step in the current scenario fails, its later steps are not kept; a new title clears
  // the flag.
  bool in_broken_scenario = false;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const auto first = line.find_first_not_of(kSpace);
    if (first == std::string_view::npos || line[first] == '#') continue;
    if (first == 0) {
      parsed.scenarios.push_back(Scenario{std::string(line), std::string(file), number, {}});
      in_broken_scenario = false;
      continue;
    }
    auto error = [&](std::string message) {
      parsed.errors.push_back(ParseError{std::string(file), number, std::move(message)});
    };
    // Errors for steps before the first title have lines below every title, so the filter below
    // drops no scenario for them.
    if (parsed.scenarios.empty()) {
      error("a step before the first title line");
      continue;
    }
    Step step;
    step.line = number;
    Cursor cursor;
    if (!ParseStep(line.substr(first), step, cursor)) {
      error(cursor.error);
      in_broken_scenario = true;
      continue;
    }
    if (!in_broken_scenario) parsed.scenarios.back().steps.push_back(std::move(step));
  }
  // A scenario with a broken step would run as another scenario than the one
  // written: drop it whole (its errors are reported).
  std::vector<Scenario> kept;
  // An error belongs to a scenario when its line lies after that scenario's title and before the
  // next title (or anywhere after it, for the last scenario). Only the next scenario's `line` is
  // read, and moving a scenario into `kept` leaves that field intact.
  for (Scenario& scenario : parsed.scenarios) {
    bool broken = false;
    for (const ParseError& e : parsed.errors) {
      broken |= e.line > scenario.line &&
                (&scenario == &parsed.scenarios.back() || e.line < (&scenario + 1)->line);
    }
    if (!broken) kept.push_back(std::move(scenario));
  }
  parsed.scenarios = std::move(kept);
  return parsed;
}

// Writes text in the form `QuotedPiece` reads: a run of 8 or more equal characters becomes
// `"c"*N`, shorter runs stay inline, and pieces are separated by spaces. For example, "0.5"
// followed by 2000 zeros gives `"0.5" "0"*2000`, and an empty text gives `""`.
std::string Quote(std::u32string_view text) {
  if (text.empty()) return "\"\"";
  std::string out;
  const auto escaped = [](char32_t c) -> std::string {
    switch (c) {
      case U'\\': return "\\\\";
      case U'"': return "\\\"";
      case U'\0': return "\\0";
      case U'\t': return "\\t";
      case U'\n': return "\\n";
      case U'\r': return "\\r";
      default: break;
    }
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0xFEFF || c == 0xFFFD ||
        (c >= 0xD800 && c < 0xE000)) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u{%X}", static_cast<unsigned>(c));
      return buffer;
    }
    return ToUtf8(std::u32string_view(&c, 1));
  };
  constexpr std::size_t kLongRun = 8;
  std::string piece;
  const auto flush = [&] {
    if (piece.empty()) return;
    if (!out.empty()) out += ' ';
    out += '"' + piece + '"';
    piece.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    std::size_t run = 1;
    while (i + run < text.size() && text[i + run] == text[i]) ++run;
    // Before a run marker, the pending inline piece is closed, because `"..."*N` repeats a whole
    // quoted piece.
    if (run >= kLongRun) {
      flush();
      if (!out.empty()) out += ' ';
      out += '"' + escaped(text[i]) + "\"*" + std::to_string(run);
    } else {
      for (std::size_t k = 0; k < run; ++k) piece += escaped(text[i]);
    }
    i += run;
  }
  flush();
  return out;
}

// Writes the canonical script line for a step: modifiers in a fixed order, numlock only when off,
// and durations in milliseconds, so that "2s" comes back as "2000ms".
std::string Format(const Step& step) {
  switch (step.kind) {
    case StepKind::Type: return "type " + Quote(step.text);
    case StepKind::Key: return "key " + StrokeText(step.stroke, true);
    case StepKind::Down: {
      std::string out = "down " + StrokeText(step.stroke, false);
      // The duration is written only when positive, because it is optional for `down`; `hold`
      // requires one and always writes it.
      if (step.hold_ms > 0) out += " " + std::to_string(step.hold_ms) + "ms";
      if (!step.stroke.numlock) out += " numlock off";
      return out;
    }
    case StepKind::Up: return "up " + StrokeText(step.stroke, true);
    case StepKind::Hold: {
      std::string out = "hold " + StrokeText(step.stroke, false) + " " +
                        std::to_string(step.hold_ms) + "ms";
      if (!step.stroke.numlock) out += " numlock off";
      return out;
    }
    case StepKind::Click:
    case StepKind::DoubleClick:
    case StepKind::Press: {
      std::string out = step.kind == StepKind::Click   ? "click "
                        : step.kind == StepKind::Press ? "press "
                                                       : "double-click ";
      out += ControlName(step.control);
      if (step.strip == Strip::Upper) out += " strip above";
      if (step.strip == Strip::Lower) out += " strip below";
      return out;
    }
    case StepKind::Release: return "release";
    case StepKind::Paste: return "paste " + Quote(step.text);
    case StepKind::Clipboard: return "clipboard " + Quote(step.text);
    case StepKind::Deactivate: return "deactivate";
    case StepKind::Activate: return "activate";
    case StepKind::Close: {
      // Indexed by `CloseRoute`'s value, so this order must follow the enumerators' values;
      // `StepJson` has its own copy that has to follow them too.
      constexpr std::string_view routes[] = {"esc", "alt-f4", "button", "sysmenu"};
      return "close " + std::string(routes[static_cast<int>(step.route)]);
    }
    case StepKind::ExpectTexts: {
      std::string out = "expect";
      for (const auto& [control, text] : step.texts) {
        out += ' ';
        out += ControlName(control);
        out += ' ';
        out += Quote(text);
      }
      return out;
    }
    case StepKind::ExpectFocus:
      return "expect focus " + std::string(step.focus ? ControlName(*step.focus) : "none");
    case StepKind::ExpectCaret:
      return "expect caret " + std::string(ControlName(step.control)) + " " +
             std::to_string(step.number);
    case StepKind::ExpectExit: return "expect exit " + std::to_string(step.number);
  }
  // Reached only for a kind value outside the listed enumerators.
  return "?";
}

std::string JsonString(std::u32string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  const auto unit = [&](std::uint32_t u) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(u >> shift) & 15];
  };
  for (char32_t c : text) {
    if (c == U'"' || c == U'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c >= 0x10000 && c <= 0x10FFFF) {
      const std::uint32_t v = static_cast<std::uint32_t>(c) - 0x10000;
      unit(0xD800 + (v >> 10));
      unit(0xDC00 + (v & 0x3FF));
    } else {
      unit(static_cast<std::uint32_t>(c));
    }
  }
  return out + '"';
}

namespace {

std::string Json(std::string_view utf8) { return JsonString(FromUtf8(utf8)); }

// Indexed by `StepKind`'s value. The assert checks only the count of names, not their order.
std::string_view KindName(StepKind kind) {
  constexpr std::string_view kNames[] = {
      "type",  "key",        "down",       "up",          "hold",        "click",
      "doubleClick", "press", "release",   "paste",       "clipboard",   "deactivate",
      "activate",    "close", "expectTexts", "expectFocus", "expectCaret", "expectExit"};
  static_assert(std::size(kNames) == static_cast<std::size_t>(StepKind::ExpectExit) + 1);
  return kNames[static_cast<int>(kind)];
}

// For all other kinds, `StepJson` writes "stroke": null.
bool HasStroke(StepKind kind) {
  return kind == StepKind::Key || kind == StepKind::Down || kind == StepKind::Up ||
         kind == StepKind::Hold;
}

// Every field is written for every kind, so consumers always get the same shape; "format" carries
// the step as `Format` writes it. The strip and route tables are indexed by enum values, like
// those in `Format`.
std::string StepJson(const Step& step) {
  constexpr std::string_view kStrips[] = {"neither", "upper", "lower"};
  constexpr std::string_view kRoutes[] = {"esc", "alt-f4", "button", "sysmenu"};
  std::string out = "{\"kind\":" + Json(KindName(step.kind));
  out += ",\"line\":" + std::to_string(step.line);
  out += ",\"text\":" + JsonString(step.text);
  out += ",\"stroke\":";
  if (HasStroke(step.kind)) {
    out += "{\"key\":" + Json(KeyName(step.stroke.key)) +
           ",\"modifiers\":" + std::to_string(step.stroke.modifiers) +
           ",\"numlock\":" + (step.stroke.numlock ? "true" : "false") + "}";
  } else {
    out += "null";
  }
  out += ",\"repeats\":" + std::to_string(step.repeats);
  out += ",\"holdMs\":" + std::to_string(step.hold_ms);
  out += ",\"control\":" + Json(ControlName(step.control));
  out += ",\"strip\":" + Json(kStrips[static_cast<int>(step.strip)]);
  out += ",\"route\":" + Json(kRoutes[static_cast<int>(step.route)]);
  out += ",\"texts\":[";
  for (std::size_t i = 0; i < step.texts.size(); ++i) {
    if (i > 0) out += ',';
    // Appended piece by piece: GCC 12 at -O3 takes "[" + a temporary for an
    // overlapping copy (a false -Wrestrict).
    out += '[';
    out += Json(ControlName(step.texts[i].first));
    out += ',';
    out += JsonString(step.texts[i].second);
    out += ']';
  }
  out += "],\"focus\":" + (step.focus ? Json(ControlName(*step.focus)) : std::string("null"));
  out += ",\"number\":" + std::to_string(step.number);
  out += ",\"format\":" + Json(Format(step));
  return out + "}";
}

// Joins the results of `each` with commas inside brackets; an empty vector gives "[]".
template <typename T, typename Each>
std::string JsonList(const std::vector<T>& items, Each each) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    out += each(items[i]);
  }
  return out + "]";
}

}  // namespace

// The shape is {"scenarios":[{title, file, line, steps}], "errors":[{file, line, message}]}.
std::string ToJson(const Parsed& parsed) {
  std::string out = "{\"scenarios\":";
  out += JsonList(parsed.scenarios, [](const Scenario& scenario) {
    return "{\"title\":" + Json(scenario.title) + ",\"file\":" + Json(scenario.file) +
           ",\"line\":" + std::to_string(scenario.line) +
           ",\"steps\":" + JsonList(scenario.steps, StepJson) + "}";
  });
  out += ",\"errors\":";
  out += JsonList(parsed.errors, [](const ParseError& error) {
    return "{\"file\":" + Json(error.file) + ",\"line\":" + std::to_string(error.line) +
           ",\"message\":" + Json(error.message) + "}";
  });
  return out + "}";
}

// Built from the same tables the parser reads, so the lists match what `Parse` accepts.
// Expectation kinds are found by trying each `StepKind` value from 0 up to `ExpectExit` with
// `IsExpectation`.
std::string VocabularyJson() {
  std::vector<std::string> controls, fields, keys, keypad, expectations;
  for (const ControlSettings& row : kControls) {
    controls.push_back(Json(ControlName(row.control)));
    if (IsField(row.control)) fields.push_back(Json(ControlName(row.control)));
  }
  for (const KeyRow& row : kKeys) {
    keys.push_back(Json(row.name));
    if (IsKeypad(row.key)) keypad.push_back(Json(row.name));
  }
  for (int k = 0; k <= static_cast<int>(StepKind::ExpectExit); ++k) {
    Step step;
    step.kind = static_cast<StepKind>(k);
    if (step.IsExpectation()) expectations.push_back(Json(KindName(step.kind)));
  }
  const auto list = [](const std::vector<std::string>& items) {
    return JsonList(items, [](const std::string& item) { return item; });
  };
  return "{\"controls\":" + list(controls) + ",\"fields\":" + list(fields) +
         ",\"keys\":" + list(keys) + ",\"keypad\":" + list(keypad) +
         ",\"modifiers\":{\"ctrl\":" + std::to_string(kCtrl) +
         ",\"shift\":" + std::to_string(kShift) + ",\"alt\":" + std::to_string(kAlt) +
         "},\"expectations\":" + list(expectations) + "}";
}

// The length of each sequence comes from its lead byte. A bad lead byte, a truncated sequence, a
// bad continuation byte, an overlong form (checked against `kMin`), a surrogate, or a value above
// U+10FFFF each give U+FFFD and an advance of one byte only, so decoding resynchronises on the
// next byte. For example, C3 A9 gives (0x03 << 6) | 0x29 = U+00E9, while the overlong C0 80 gives
// two U+FFFD.
std::u32string FromUtf8(std::string_view utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    char32_t code = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = length > 0 && i + static_cast<std::size_t>(length) <= utf8.size();
    for (int k = 1; ok && k < length; ++k) {
      const auto c = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      ok = (c >> 6) == 2;
      code = (code << 6) | (c & 0x3F);
    }
    constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    ok = ok && code >= kMin[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!ok) {
      out += U'\xFFFD';
      ++i;
      continue;
    }
    out += code;
    i += static_cast<std::size_t>(length);
  }
  return out;
}

// Picks a 1, 2, 3 or 4 byte form by range; U+00E9, for example, becomes C3 A9.
std::string ToUtf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace quvenda::scenario
