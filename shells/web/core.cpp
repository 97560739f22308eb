// The page's core: the event layer, the handlers and Calculate, with the Form
// seam realised by the JavaScript layer over the DOM (quvenda.js). Only plain
// integers cross the boundary; field texts cross as GBK bytes through one
// exchange buffer in the module's memory; the texts that the field rules
// judge cross as UTF-16 units, the DOM's own, through a second one.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/controls.h"
#include "app/form.h"
#include "entry/events.h"
#include "entry/field.h"
#include "entry/input_mode.h"
#include "entry/keys.h"

#define QUVENDA_IMPORT(name) __attribute__((import_module("env"), import_name(#name)))
#define QUVENDA_EXPORT(name) __attribute__((export_name(#name)))

// What the page does for the core. Controls are their row in the control
// table; -1 is none.
extern "C" {
// Puts the field's text, as GBK, into the exchange buffer and returns its length.
QUVENDA_IMPORT(read_content) int JsReadContent(int control);
// Replaces the field's text with these GBK bytes; caret at 0, view at the start.
QUVENDA_IMPORT(write_content) void JsWriteContent(int control, const char* gbk, int length);
QUVENDA_IMPORT(announce_result) void JsAnnounceResult(int control);
// Moves the focus; the field that loses it has rewritten its text on return.
QUVENDA_IMPORT(give_focus) void JsGiveFocus(int control);
QUVENDA_IMPORT(focused_control) int JsFocusedControl();
QUVENDA_IMPORT(request_close) void JsRequestClose();
}

namespace quvenda {
namespace {

std::string exchange;
std::u16string units;

std::u16string_view Units(int length) {
  return std::u16string_view(units).substr(0, static_cast<std::size_t>(std::max(length, 0)));
}

void AppendRgb(std::string& out, Rgb colour) {
  out += '[' + std::to_string(colour.r) + ',' + std::to_string(colour.g) + ',' +
         std::to_string(colour.b) + ']';
}

void AppendString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

bool IsControl(int control) { return control >= 0 && control < kControlCount; }

class DomForm final : public Form {
 public:
  std::string ReadContent(Control field) override {
    const int length = JsReadContent(static_cast<int>(field));
    return exchange.substr(0, static_cast<std::size_t>(length));
  }

  void WriteContent(Control field, std::string_view gbk_text) override {
    JsWriteContent(static_cast<int>(field), gbk_text.data(), static_cast<int>(gbk_text.size()));
    // A DOM value set raises no input event of its own, so the one
    // content-changed notification of a write is raised here.
    if (events_) events_->RaiseEvent(field, Event::ContentChanged);
  }

  void AnnounceResult(Control field) override { JsAnnounceResult(static_cast<int>(field)); }

  void GiveFocus(Control control) override { JsGiveFocus(static_cast<int>(control)); }

  std::optional<Control> FocusedControl() const override {
    const int focused = JsFocusedControl();
    if (!IsControl(focused)) return std::nullopt;
    return static_cast<Control>(focused);
  }

  // All eleven controls exist, are shown and are enabled for the page's life.
  bool IsAvailable(Control) const override { return true; }
  bool IsEnabled(Control) const override { return true; }

  void RequestClose() override { JsRequestClose(); }

  void Attach(EventLayer* events) { events_ = events; }

 private:
  EventLayer* events_ = nullptr;
};

DomForm form;
EventLayer layer(form);

}  // namespace
}  // namespace quvenda

using namespace quvenda;

extern "C" {

// The exchange buffer, grown to at least `size` bytes. Growing may move it and
// may grow the module's memory, so the caller takes the address afresh.
QUVENDA_EXPORT(exchange_buffer) char* ExchangeBuffer(int size) {
  if (size > 0 && exchange.size() < static_cast<std::size_t>(size)) {
    exchange.resize(static_cast<std::size_t>(size));
  }
  return exchange.data();
}

// The page has bound the form: events are delivered from now on.
QUVENDA_EXPORT(start) void Start() {
  form.Attach(&layer);
  layer.StartDelivery();
}

// Input addressed to a control (or, with control -1, to the page itself):
// kind is InputKind, key the Windows virtual-key code of a key press, held
// the modifier bits (kModCtrl, kModShift, kModAlt) held down.
// Non-zero: consumed.
QUVENDA_EXPORT(pre_translate) int PreTranslate(int kind, int control, int key, int held) {
  InputMessage message;
  message.kind = static_cast<InputKind>(kind);
  message.addressee = IsControl(control) ? Addressee::Control : Addressee::MainWindow;
  if (IsControl(control)) message.control = static_cast<Control>(control);
  const bool key_message =
      message.kind == InputKind::KeyDown || message.kind == InputKind::SysKeyDown;
  message.key_code = key;
  message.modifiers = ModifierState((held & kModCtrl) != 0, (held & kModShift) != 0,
                                    (held & kModAlt) != 0, key_message ? key : 0);
  return layer.PreTranslateInput(message) ? 1 : 0;
}

// Clicked, got focus, lost focus, content changed: the controls' own
// notifications (event is the Event enumerator).
QUVENDA_EXPORT(raise) void Raise(int control, int event) {
  if (IsControl(control)) layer.RaiseEvent(static_cast<Control>(control), static_cast<Event>(event));
}

// The UTF-16 buffer, grown to at least `length` units; the caller takes the
// address afresh, as for the exchange buffer.
QUVENDA_EXPORT(text_buffer) char16_t* TextBuffer(int length) {
  if (length > 0 && units.size() < static_cast<std::size_t>(length)) {
    units.resize(static_cast<std::size_t>(length));
  }
  return units.data();
}

// What of the typed text (the first `length` units of the text buffer) the
// field takes; the kept text replaces it there. Returns its length.
QUVENDA_EXPORT(keep_typed) int KeepTypedText(int control, int length) {
  if (!IsControl(control)) return 0;
  std::u16string kept =
      KeepTyped(SettingsOf(static_cast<Control>(control)).input_mode, Units(length));
  std::copy(kept.begin(), kept.end(), units.begin());
  return static_cast<int>(kept.size());
}

// How many units of the pasted text in the text buffer go into a field.
QUVENDA_EXPORT(first_line) int FirstLineLength(int length) {
  return static_cast<int>(FirstLine(Units(length)).size());
}

// Up and Down in a field whose text is in the text buffer: the caret's next
// place from `at`, backward (direction < 0) or forward.
QUVENDA_EXPORT(caret_step) int CaretStepIn(int length, int at, int direction) {
  return CaretStep(Units(length), at, direction);
}

// The focus-loss rewrite of a field, from its current text and where its
// selection begins: -1 when it keeps its text, else the caret position, with
// the new text (GBK) in the exchange buffer and its length from
// exchange_length().
QUVENDA_EXPORT(focus_loss_rewrite) int FocusLoss(int control, int selection_start) {
  if (!IsControl(control)) return -1;
  const auto field = static_cast<Control>(control);
  const std::string text = form.ReadContent(field);
  std::optional<FieldRewrite> rewrite =
      FocusLossRewrite(SettingsOf(field).input_mode, text, selection_start);
  if (!rewrite) return -1;
  exchange = std::move(rewrite->text);
  return rewrite->caret;
}

QUVENDA_EXPORT(exchange_length) int ExchangeLength() { return static_cast<int>(exchange.size()); }

// The control table and the main window as the core has them, JSON (UTF-8)
// in the exchange buffer, for the page's tests to hold the page against.
// Returns its length.
QUVENDA_EXPORT(table_json) int TableJson() {
  static constexpr std::string_view kKinds[] = {"field", "label", "button"};
  static constexpr std::string_view kAligns[] = {"left", "centre", "right"};
  std::string out = "{\"window\":{\"title\":";
  AppendString(out, kMainWindow.title);
  out += ",\"width\":" + std::to_string(kMainWindow.width) +
         ",\"height\":" + std::to_string(kMainWindow.height) + ",\"background\":";
  AppendRgb(out, kMainWindow.background);
  out += "},\"controls\":[";
  for (const ControlSettings& row : kControls) {
    if (row.control != kControls.front().control) out += ',';
    out += "{\"name\":";
    AppendString(out, row.name);
    out += ",\"kind\":";
    AppendString(out, kKinds[static_cast<int>(row.kind)]);
    out += ",\"left\":" + std::to_string(row.left) + ",\"top\":" + std::to_string(row.top) +
           ",\"width\":" + std::to_string(row.width) +
           ",\"height\":" + std::to_string(row.height) + ",\"text\":";
    AppendString(out, row.text);
    out += ",\"align\":";
    AppendString(out, kAligns[static_cast<int>(row.align)]);
    out += ",\"textColour\":";
    AppendRgb(out, row.text_colour);
    out += ",\"background\":";
    AppendRgb(out, row.background);
    out += ",\"inputMode\":" + std::to_string(static_cast<int>(row.input_mode)) +
           ",\"captionOf\":";
    if (row.caption_of) {
      AppendString(out, SettingsOf(*row.caption_of).name);
    } else {
      out += "null";
    }
    out += '}';
  }
  out += "]}";
  exchange = std::move(out);
  return static_cast<int>(exchange.size());
}

// The page lost or regained the system's focus (the window's deactivation and
// activation).
QUVENDA_EXPORT(deactivate) void Deactivate() { layer.OnDeactivate(); }
QUVENDA_EXPORT(window_focus) void WindowFocus() { layer.OnWindowFocus(); }

}  // extern "C"
