/*
 * Turns raw input messages into form events and handles the keys that act on the whole window.
 * PreTranslateInput drops foreign or unknown input. It then lets Tab, Shift+Tab and Escape act on
 * the window through ApplyWindowKey, and otherwise translates the message with EventFor and passes
 * it to RaiseEvent, which runs the first matching binding. No event is raised and no input is
 * consumed until StartDelivery has been called. Focus cycling uses kControls filtered by the
 * form's availability and sorted by tab order; OnDeactivate remembers the focused control so that
 * OnWindowFocus can give focus back to it.
 */
#include "entry/events.h"

#include <algorithm>

#include "entry/keys.h"

namespace quvenda {

EventArgs NoArgs() {
  return {};
}
EventArgs KeyArgs(int key_code, int modifiers) {
  // Key events carry the folded key code and then the modifiers, so their count is 2; button
  // events carry only the modifiers, with count 1.
  return {{key_code, modifiers}, 2};
}
EventArgs ButtonArgs(int modifiers) {
  return {{modifiers, 0}, 1};
}

namespace {

// The event that an input message raises on its control, if any.
struct Translated {
  Event event;
  EventArgs args;
};

std::optional<Translated> EventFor(const InputMessage& m) {
  // Only Ctrl, Shift and Alt survive the mask, so other modifier bits never change which event or
  // key combination matches.
  const int mods = m.modifiers & (kModCtrl | kModShift | kModAlt);
  switch (m.kind) {
    case InputKind::KeyDown:
    case InputKind::SysKeyDown:
      return Translated{Event::KeyDown, KeyArgs(FoldKeyCode(m.key_code), mods)};
    case InputKind::LeftButtonDown:
      return Translated{Event::LeftButtonDown, ButtonArgs(mods)};
    case InputKind::Other:
      return std::nullopt;
  }
  // Reached only for a kind value outside the listed enumerators.
  return std::nullopt;
}

}  // namespace

bool ClaimsKey(Control control, int key_code, int modifiers) {
  const ControlSettings& settings = SettingsOf(control);
  if (settings.kind != ControlKind::Field) return false;
  // Only a multi-line field that can be edited wants Enter for a new line.
  return key_code == kVkReturn && modifiers == 0 && settings.multi_line && !settings.read_only;
}

std::optional<Control> FocusCycleStep(std::span<const Control> candidates,
                                      std::optional<Control> from, bool forward) {
  if (candidates.empty()) return std::nullopt;
  const auto it = from ? std::find(candidates.begin(), candidates.end(), *from) : candidates.end();
  // With no starting control, or one that is not a candidate, the cycle starts at the first
  // candidate going forward and at the last going backward.
  if (it == candidates.end()) return forward ? candidates.front() : candidates.back();
  const auto n = candidates.size();
  const auto i = static_cast<std::size_t>(it - candidates.begin());
  // Wraps at both ends: with n = 3 and i = 0 going backward, (0 + 3 − 1) % 3 = 2 picks the last
  // candidate.
  const Control next = candidates[forward ? (i + 1) % n : (i + n - 1) % n];
  // A lone candidate that already holds focus gives no step, so focus is left as it is.
  if (next == *from) return std::nullopt;
  return next;
}

EventLayer::EventLayer(Form& form, std::span<const Binding> bindings)
    : form_(form), bindings_(bindings) {}

void EventLayer::StartDelivery() {
  delivering_ = true;
}

RaiseOutcome EventLayer::RaiseEvent(Control control, Event event, const EventArgs& args) {
  if (!delivering_) return {};
  for (const Binding& binding : bindings_) {
    if (binding.control != control || binding.event != event) continue;
    // The first binding that matches both control and event decides. Within it, a result handler
    // is used before a plain handler. A binding with neither is skipped and the search goes on.
    if (binding.result_handler) return {true, binding.result_handler(form_, args)};
    if (binding.handler) {
      binding.handler(form_, args);
      return {true, std::nullopt};
    }
  }
  return {};
}

bool EventLayer::PreTranslateInput(const InputMessage& message) {
  // Input for windows that are not ours goes its own way untouched.
  if (message.addressee == Addressee::Foreign || message.kind == InputKind::Other) return false;
  if (!delivering_) return false;
  const bool to_control = message.addressee == Addressee::Control;
  const bool key = message.kind == InputKind::KeyDown || message.kind == InputKind::SysKeyDown;
  // A key aimed at a disabled control is neither acted on nor consumed.
  if (key && to_control && !form_.IsEnabled(message.control)) return false;

  const std::optional<Control> target =
      to_control ? std::optional<Control>(message.control) : std::nullopt;
  // Window keys act before any binding, even for input sent to the main window itself.
  if (key && ApplyWindowKey(message, target)) return true;

  // The main window itself has no handlers: its input raises nothing.
  if (!target) return false;
  const std::optional<Translated> translated = EventFor(message);
  if (!translated) return false;
  const RaiseOutcome outcome = RaiseEvent(*target, translated->event, translated->args);
  // Input is consumed only when a result handler ran and returned 0; a plain handler, which yields
  // no result, never consumes it.
  return outcome.ran && outcome.result && *outcome.result == 0;
}

bool EventLayer::ApplyWindowKey(const InputMessage& message, std::optional<Control> focused) {
  const int key = FoldKeyCode(message.key_code);
  const int mods = message.modifiers & (kModCtrl | kModShift | kModAlt);
  const bool tab = key == kVkTab && mods == 0;
  const bool shift_tab = key == kVkTab && mods == kModShift;
  const bool escape = key == kVkEscape && mods == 0;
  if (!tab && !shift_tab && !escape) return false;
  if (focused && ClaimsKey(*focused, key, mods)) return false;
  if (escape) {
    form_.RequestClose();
  } else {
    // Tab moves focus forward and Shift+Tab moves it backward.
    MoveFocus(focused, tab);
  }
  return true;
}

std::vector<Control> FocusCycleOrder(std::span<const ControlSettings> controls,
                                     const std::function<bool(Control)>& available) {
  std::vector<const ControlSettings*> rows;
  for (const ControlSettings& settings : controls) {
    if (settings.tab_stop && available(settings.control)) rows.push_back(&settings);
  }
  // The table is in creation order, so a stable sort by tab order leaves
  // creation order to break ties.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ControlSettings* a, const ControlSettings* b) {
                     return a->tab_order < b->tab_order;
                   });
  std::vector<Control> order;
  order.reserve(rows.size());
  for (const ControlSettings* settings : rows) order.push_back(settings->control);
  return order;
}

std::vector<Control> EventLayer::FocusCandidates() const {
  return FocusCycleOrder(kControls, [this](Control c) { return form_.IsAvailable(c); });
}

void EventLayer::MoveFocus(std::optional<Control> from, bool forward) {
  // Candidates are rebuilt on every move, so availability changes take effect at once.
  const std::vector<Control> candidates = FocusCandidates();
  if (const std::optional<Control> next = FocusCycleStep(candidates, from, forward)) {
    form_.GiveFocus(*next);
  }
}

void EventLayer::OnDeactivate() {
  // Focus elsewhere (on the window itself, say) leaves the memory as it was.
  if (const std::optional<Control> focused = form_.FocusedControl()) remembered_ = focused;
}

void EventLayer::OnWindowFocus() {
  const std::optional<Control> remembered = remembered_;
  // The memory is cleared before use, so it restores focus at most once; a remembered control that
  // is no longer available falls through to the first candidate.
  remembered_.reset();
  if (remembered && form_.IsAvailable(*remembered)) {
    form_.GiveFocus(*remembered);
    return;
  }
  const std::vector<Control> candidates = FocusCandidates();
  if (!candidates.empty()) form_.GiveFocus(candidates.front());
}

}  // namespace quvenda
