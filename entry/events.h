#pragma once
// The event layer: turns input addressed to the main window's controls into
// events, runs the bound handler before the control sees the input, applies
// the window-wide keys (Tab, Shift+Tab, Esc) and owns the focus cycle and the
// focus on activation. No platform code: shells translate into InputMessage.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "app/controls.h"
#include "app/form.h"

namespace quvenda {

// Only what the program binds, and the Form's three notifications: no
// handler reads where a press landed, so no event carries a position.
enum class Event : int {
  // Input, offered to the handlers before the control sees it.
  KeyDown,  // key code, modifier state
  LeftButtonDown,  // modifier state
  // The controls' own notifications.
  Clicked,
  GotFocus,
  LostFocus,
  ContentChanged,
};

// An event's arguments in their order (key code before modifier state), each
// a signed 32-bit integer.
struct EventArgs {
  std::array<std::int32_t, 2> values{};
  int count = 0;
  friend bool operator==(const EventArgs&, const EventArgs&) = default;
};
EventArgs NoArgs();
EventArgs KeyArgs(int key_code, int modifiers);
EventArgs ButtonArgs(int modifiers);

// A handler declared without a result lets the input go on to the control. A
// handler with a result consumes the key or the press when it answers 0; no
// handler of this program has one, but the layer keeps the rule.
using Handler = void (*)(Form&, const EventArgs&);
using ResultHandler = std::int32_t (*)(Form&, const EventArgs&);

struct Binding {
  Control control;
  Event event;
  Handler handler = nullptr;  // exactly one of the two is set
  ResultHandler result_handler = nullptr;
};

// The complete list of the program's bindings (entry/handlers.cpp).
extern const std::span<const Binding> kBindings;

struct RaiseOutcome {
  bool ran = false;  // a handler was bound and has run
  std::optional<std::int32_t> result;  // only from a handler with a result
};

// Input addressed to the main window, one of its controls, or elsewhere: the
// kinds the layer acts on. A key press with Alt alone held is a system key.
// The second press of a double click is not a LeftButtonDown.
enum class InputKind : int {
  KeyDown,
  SysKeyDown,
  LeftButtonDown,
  Other,  // anything else: never consumed, raises nothing
};
enum class Addressee : int { Foreign, MainWindow, Control };

struct InputMessage {
  InputKind kind = InputKind::Other;
  Addressee addressee = Addressee::Foreign;
  Control control = Control::TopUp;  // when addressee is Control
  int key_code = 0;  // keys: the virtual-key code (FoldKeyCode is applied here)
  int modifiers = 0;  // ModifierState
};

// Whether the focused control wants a window-wide key for itself: a field only
// Enter without modifiers, and only when multi-line and not read-only; a push
// button never. No control of this program claims a key.
bool ClaimsKey(Control control, int key_code, int modifiers);

// One step of the focus cycle: the candidate after (forward) or before `from`
// in `candidates` (already in cycle order), wrapping. Nothing when there is no
// candidate or the step lands on `from` itself (a cycle of one). When `from`
// is not among the candidates, forward gives the first and backward the last.
std::optional<Control> FocusCycleStep(std::span<const Control> candidates,
                                      std::optional<Control> from, bool forward);

// The focus cycle of a control table: the rows that are tab stops and that
// `available` accepts, by tab order, rows of equal tab order in table
// (creation) order.
std::vector<Control> FocusCycleOrder(std::span<const ControlSettings> controls,
                                     const std::function<bool(Control)>& available);

class EventLayer {
 public:
  explicit EventLayer(Form& form, std::span<const Binding> bindings = kBindings);

  // Offered every message before translation and dispatch. True: consumed,
  // the message goes no further. Raises nothing before StartDelivery().
  bool PreTranslateInput(const InputMessage& message);

  // Runs the handler bound to (control, event), if any, with the arguments.
  // The shells call it for clicked and for the focus and content
  // notifications; PreTranslateInput calls it for key and mouse input.
  RaiseOutcome RaiseEvent(Control control, Event event, const EventArgs& args = {});

  // Delivery starts just before the main window is shown; nothing is raised
  // while the window and its controls are being built.
  void StartDelivery();

  // The candidates of the focus cycle as they stand now, in cycle order:
  // tab stops that the Form reports available, by tab order, then creation.
  std::vector<Control> FocusCandidates() const;

  // The main window is being deactivated: remember the focused control.
  void OnDeactivate();
  // The main window has been activated and got the keyboard focus itself:
  // pass it on to the remembered control (forgetting it), else to the first
  // candidate of the focus cycle.
  void OnWindowFocus();

 private:
  bool ApplyWindowKey(const InputMessage& message, std::optional<Control> focused);
  void MoveFocus(std::optional<Control> from, bool forward);

  Form& form_;
  std::span<const Binding> bindings_;
  std::optional<Control> remembered_;
  bool delivering_ = false;
};

}  // namespace quvenda
