#pragma once
// What a screen reader sees of the main window. Qt's own interfaces for the
// controls are not good enough here: Qt 6.4's line-edit text interface loops
// for ever when asked for the word at the end of the text and reports text
// attribute runs of zero length (Orca then drops the last character of every
// value), the labels would be nameless fillers and the window a filler too.
// The program answers for its fields, labels and window itself.

class QString;
class QWidget;

namespace quvenda {

// Makes Qt ask the program first for the accessible interface of a field, a
// label or the main window. Safe to call more than once.
void InstallAccessibility();

// Has a screen reader say `message` without the focus moving. Orca 43 speaks
// a change of the focused object's description (it has no announcement
// event and reads live regions only in web pages), so the control that has
// the focus in `window` reports its description changed to `message`, and
// then back to its own. Nothing is shown, and nothing happens when no
// assistive technology listens or when the focus is in no control of `window`.
void Announce(QWidget& window, const QString& message);

}  // namespace quvenda
