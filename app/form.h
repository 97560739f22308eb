#pragma once
// The Form: everything the handlers, Calculate and the event layer may do to
// the live window. Each shell realises it on real widgets; tests use a
// recording fake. Field texts cross this seam as GBK (code page 936) bytes.

#include <optional>
#include <string>
#include <string_view>

#include "app/controls.h"

namespace quvenda {

class Form {
 public:
  virtual ~Form() = default;

  // A new copy of the field's whole current text, exactly as shown: nothing is
  // filtered, normalised or trimmed. An empty field gives the empty text.
  virtual std::string ReadContent(Control field) = 0;

  // Replaces the field's whole text. Afterwards the caret is at 0 with nothing
  // selected and the view scrolled to the start. Never filtered, never
  // rewritten; the focus does not move. Raises exactly one content-changed
  // notification, also when the text did not change.
  virtual void WriteContent(Control field, std::string_view gbk_text) = 0;

  // The field has just been given a result the operator waits for: a screen
  // reader is to say it where the operator is, the field's caption first.
  // Only Calculate asks, right after writing its result; emptying a field is
  // never announced. Neither the text nor the focus changes.
  virtual void AnnounceResult(Control field) = 0;

  // Gives the keyboard focus to the control. Nothing happens when it has it
  // already. Before this returns, the control that loses the focus has done
  // its focus-loss work (a DoubleNumber field's rewrite) and raised lost
  // focus, and the new one has raised got focus.
  virtual void GiveFocus(Control control) = 0;

  // The control that has the keyboard focus, if it is one of the window's.
  virtual std::optional<Control> FocusedControl() const = 0;

  // Whether the control exists, is visible and is enabled now: the part of
  // being a focus-cycle candidate that only the live window knows.
  virtual bool IsAvailable(Control control) const = 0;

  // Whether the control takes keyboard input now.
  virtual bool IsEnabled(Control control) const = 0;

  // Asks the main window to close, through the one path every close request
  // takes; synchronous.
  virtual void RequestClose() = 0;
};

}  // namespace quvenda
