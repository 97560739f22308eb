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

// Has a screen reader say `message` once, without the focus moving: `source`
// is the control the message is about. Nothing is shown, and nothing is sent
// when no assistive technology listens.
//
// Qt 6.8 and later send it as an AT-SPI announcement through their own
// bridge. A program built against an older Qt sends what the listening
// screen reader takes: an announcement where it has asked for them (Orca 45.2
// and later, whatever Qt the program then runs on), and otherwise, for Orca
// 43, a change of the focused control's description.
void Announce(QWidget& source, const QString& message);

}  // namespace quvenda
