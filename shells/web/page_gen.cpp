// Writes the parts of the page that are the control table's: from the
// template index.html.in, the page with every control's element, place, size,
// caption, colours and alignment, and the window's size, title and ground;
// from quvenda.js, the layer's script with the form names, the widths and the
// numbers of the core's enumerations that it passes to the core. Nothing of
// them is typed in shells/web: a change to app/ or entry/ reaches the page by
// rebuilding it. Run by the build, under node (the build is WebAssembly):
//
//   page_gen TEMPLATE LAYER OUT_DIR      writes OUT_DIR/index.html and OUT_DIR/quvenda.js
//
// A placeholder the template names and this does not know, a layer without
// its @TABLE@ line, or a row the page cannot show fails the build.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/controls.h"
#include "app/form.h"
#include "entry/events.h"
#include "entry/keys.h"

namespace quvenda::web {
namespace {

std::string Int(int value) { return std::to_string(value); }

// The shortest CSS hex form: #ff0 where each channel is a doubled digit.
std::string Css(Rgb colour) {
  static constexpr char kHex[] = "0123456789abcdef";
  const unsigned char channels[] = {colour.r, colour.g, colour.b};
  bool doubled = true;
  for (unsigned char c : channels) doubled = doubled && (c >> 4) == (c & 15);
  std::string out = "#";
  for (unsigned char c : channels) {
    out += kHex[c >> 4];
    if (!doubled) out += kHex[c & 15];
  }
  return out;
}

std::string Html(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string Js(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

// Fields align their text with text-align; labels are flex boxes (vertically
// centred) and align theirs along the line.
std::string_view TextAlign(Align align) {
  return align == Align::Left ? "left" : align == Align::Centre ? "center" : "right";
}
std::string_view FlexAlign(Align align) {
  return align == Align::Left ? "flex-start" : align == Align::Centre ? "center" : "flex-end";
}

// What a phone's keyboard offers for a field: digits for an integer, digits
// and a point for a number; the result field, typed into by no one, the
// ordinary keyboard.
std::string_view KeyboardOf(InputMode mode) {
  switch (mode) {
    case InputMode::IntegerText: return "numeric";
    case InputMode::DoubleNumber: return "decimal";
    default: return "";
  }
}

// Records where a handler sends the focus; everything else is a no-op.
class FocusProbe final : public Form {
 public:
  std::string ReadContent(Control) override { return {}; }
  void WriteContent(Control, std::string_view) override {}
  void AnnounceResult(Control) override {}
  void GiveFocus(Control control) override { focus = control; }
  std::optional<Control> FocusedControl() const override { return std::nullopt; }
  bool IsAvailable(Control) const override { return true; }
  bool IsEnabled(Control) const override { return true; }
  void RequestClose() override {}
  std::optional<Control> focus;
};

// The label of a phone keyboard's Enter key on a field, from what Enter does
// there (the bindings): on to the next field is "next"; on to a button, the
// calculation that Enter makes there, is "go"; a field whose Enter does
// nothing gets no label.
std::string_view EnterKeyOf(Control field) {
  FocusProbe probe;
  for (const Binding& binding : kBindings) {
    if (binding.control != field || binding.event != Event::KeyDown || !binding.handler) continue;
    binding.handler(probe, KeyArgs(kVkReturn, 0));
  }
  if (!probe.focus) return "";
  return SettingsOf(*probe.focus).kind == ControlKind::Field ? "next" : "go";
}

// The build stops with the reason.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "page_gen: %s\n", message.c_str());
  std::exit(1);
}

std::string Place(const ControlSettings& row) {
  return "--x:" + Int(row.left) + ";--y:" + Int(row.top) + ";--w:" + Int(row.width) +
         ";--h:" + Int(row.height);
}

std::string Element(const ControlSettings& row) {
  const std::string id(row.name);
  const std::string common = "id=\"" + Html(id) + "\" class=\"c\" style=\"" + Place(row) + "\"";
  switch (row.kind) {
    case ControlKind::Field: {
      if (row.multi_line || row.read_only) {
        Fail(id + ": the page has single-line, editable fields only");
      }
      std::string out = "<input type=\"text\" " + common;
      if (!row.text.empty()) out += " value=\"" + Html(row.text) + "\"";
      if (const auto keyboard = KeyboardOf(row.input_mode); !keyboard.empty()) {
        out += " inputmode=\"" + std::string(keyboard) + "\"";
      }
      if (const auto enter = EnterKeyOf(row.control); !enter.empty()) {
        out += " enterkeyhint=\"" + std::string(enter) + "\"";
      }
      // Read-only until the core runs: nothing typed before it is lost (the
      // page keeps such keys and hands them over, see index.html.in).
      return out + " autocomplete=\"off\" autocapitalize=\"off\" spellcheck=\"false\" readonly>";
    }
    case ControlKind::Button:
      return "<button type=\"button\" " + common + ">" + Html(row.text) + "</button>";
    case ControlKind::Label:
      // A caption is the <label> of its field (its accessible name); a label
      // that captions nothing is a paragraph.
      if (row.caption_of) {
        return "<label id=\"" + Html(id) + "\" for=\"" + Html(SettingsOf(*row.caption_of).name) +
               "\" class=\"c\" style=\"" + Place(row) + "\">" + Html(row.text) + "</label>";
      }
      return "<p " + common + ">" + Html(row.text) + "</p>";
  }
  Fail(id + ": a control kind the page does not know");
}

const ControlSettings& FirstOf(ControlKind kind) {
  for (const ControlSettings& row : kControls) {
    if (row.kind == kind) return row;
  }
  Fail("the table has no control of a kind the page styles");
}

// The rules for the controls of one kind whose colours or alignment differ
// from the kind's own rule (which takes the first such row's, and for labels
// the line's start).
std::string Exceptions(ControlKind kind, const ControlSettings& base, Align base_align, bool flex) {
  std::string out;
  for (const ControlSettings& row : kControls) {
    if (row.kind != kind) continue;
    std::string rule;
    if (row.text_colour != base.text_colour) rule += " color: " + Css(row.text_colour) + ";";
    if (row.background != base.background) rule += " background: " + Css(row.background) + ";";
    if (row.align != base_align) {
      rule += flex ? " justify-content: " + std::string(FlexAlign(row.align)) + ";"
                   : " text-align: " + std::string(TextAlign(row.align)) + ";";
    }
    if (!rule.empty()) out += "#" + std::string(row.name) + " {" + rule + " }\n";
  }
  if (!out.empty()) out.pop_back();
  return out;
}

std::map<std::string, std::string> PagePlaceholders() {
  std::map<std::string, std::string> values;
  values["TITLE"] = Html(kMainWindow.title);
  values["BACKGROUND"] = Css(kMainWindow.background);
  // The form is laid out at twice its size and shown at half of it.
  values["WIDTH"] = Int(kMainWindow.width);
  values["HEIGHT"] = Int(kMainWindow.height);
  values["HALF_WIDTH"] = Int(kMainWindow.width / 2);
  values["HALF_HEIGHT"] = Int(kMainWindow.height / 2);
  values["FORM_WIDTH"] = Int(kMainWindow.width * 2);
  values["FORM_HEIGHT"] = Int(kMainWindow.height * 2);
  const ControlSettings& label = FirstOf(ControlKind::Label);
  values["LABEL_COLOUR"] = Css(label.text_colour);
  values["LABEL_BACKGROUND"] = Css(label.background);
  values["LABEL_RULES"] = Exceptions(ControlKind::Label, label, Align::Left, true);
  const ControlSettings& field = FirstOf(ControlKind::Field);
  values["FIELD_COLOUR"] = Css(field.text_colour);
  values["FIELD_BACKGROUND"] = Css(field.background);
  values["FIELD_ALIGN"] = TextAlign(field.align);
  values["FIELD_RULES"] = Exceptions(ControlKind::Field, field, field.align, false);
  std::string controls;
  for (const ControlSettings& row : kControls) controls += Element(row) + "\n";
  controls.pop_back();
  values["CONTROLS"] = controls;
  return values;
}

// The layer's constants, one statement a line.
std::vector<std::string> LayerTable() {
  std::string names, widths;
  for (const ControlSettings& row : kControls) {
    names += (names.empty() ? "" : ", ") + Js(row.name);
    widths += (widths.empty() ? "" : ", ") + Int(row.width);
  }
  const auto n = [](auto enumerator) { return Int(static_cast<int>(enumerator)); };
  return {
      "const NAMES = [" + names + "];",
      "const WIDTH = [" + widths + "];",
      "const KIND_KEY_DOWN = " + n(InputKind::KeyDown) + ", KIND_SYS_KEY_DOWN = " +
          n(InputKind::SysKeyDown) + ", KIND_LEFT_BUTTON_DOWN = " + n(InputKind::LeftButtonDown) +
          ";",
      "const EVENT_CLICKED = " + n(Event::Clicked) + ", EVENT_GOT_FOCUS = " + n(Event::GotFocus) +
          ", EVENT_LOST_FOCUS = " + n(Event::LostFocus) + ",",
      "  EVENT_CONTENT_CHANGED = " + n(Event::ContentChanged) + ";",
      "const VK_TAB = " + Int(kVkTab) + ", VK_RETURN = " + Int(kVkReturn) + ", VK_SPACE = " +
          Int(kVkSpace) + ", VK_DOWN = " + Int(kVkDown) + ";",
      "const MOD_CTRL = " + Int(kModCtrl) + ", MOD_SHIFT = " + Int(kModShift) + ", MOD_ALT = " +
          Int(kModAlt) + ";",
  };
}

std::string ReadFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) Fail(path + ": cannot be read");
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  std::fclose(file);
  return text;
}

void WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (file && std::fclose(file) != 0) Fail(path + ": cannot be written");
  if (!written) Fail(path + ": cannot be written");
}

bool IsNameChar(char c) { return (c >= 'A' && c <= 'Z') || c == '_'; }

// The length of the placeholder @NAME@ (NAME in capitals and underscores)
// at `at`, or 0 where the @ is the page's own (a CSS at-rule).
std::size_t PlaceholderAt(std::string_view line, std::size_t at) {
  std::size_t end = at + 1;
  while (end < line.size() && IsNameChar(line[end])) ++end;
  return end > at + 1 && end < line.size() && line[end] == '@' ? end + 1 - at : 0;
}

// Every @NAME@ replaced; a line that is a placeholder alone and comes out
// empty goes away.
std::string FillTemplate(const std::string& path, const std::string& text,
                         const std::map<std::string, std::string>& values) {
  std::string out;
  std::size_t line_start = 0;
  while (line_start < text.size()) {
    std::size_t line_end = text.find('\n', line_start);
    line_end = line_end == std::string::npos ? text.size() : line_end + 1;
    const std::string_view line(text.data() + line_start, line_end - line_start);
    std::string filled;
    bool alone = false;
    for (std::size_t i = 0; i < line.size();) {
      const std::size_t length = line[i] == '@' ? PlaceholderAt(line, i) : 0;
      if (length == 0) {
        filled += line[i++];
        continue;
      }
      const std::string name(line.substr(i + 1, length - 2));
      const auto found = values.find(name);
      if (found == values.end()) Fail(path + ": unknown placeholder @" + name + "@");
      alone = i == 0 && line.substr(length) == "\n";
      filled += found->second;
      i += length;
    }
    if (!(alone && filled == "\n")) out += filled;
    line_start = line_end;
  }
  return out;
}

std::string FillLayer(const std::string& path, const std::string& text) {
  constexpr std::string_view kMarker = "// @TABLE@";
  const std::size_t at = text.find(kMarker);
  if (at == std::string::npos || text.find(kMarker, at + 1) != std::string::npos) {
    Fail(path + ": wants exactly one line // @TABLE@");
  }
  const std::size_t line_start = text.rfind('\n', at) + 1;
  const std::string indent = text.substr(line_start, at - line_start);
  std::string table;
  for (const std::string& line : LayerTable()) table += indent + line + "\n";
  const std::size_t line_end = text.find('\n', at);
  return text.substr(0, line_start) + table + text.substr(line_end + 1);
}

}  // namespace
}  // namespace quvenda::web

int main(int argc, char** argv) {
  using namespace quvenda::web;
  if (argc != 4) {
    std::fprintf(stderr, "usage: page_gen TEMPLATE LAYER OUT_DIR\n");
    return 2;
  }
  const std::string out_dir = argv[3];
  WriteFile(out_dir + "/index.html", FillTemplate(argv[1], ReadFile(argv[1]), PagePlaceholders()));
  WriteFile(out_dir + "/quvenda.js", FillLayer(argv[2], ReadFile(argv[2])));
  return 0;
}
