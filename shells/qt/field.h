#pragma once
// A field of the main window: a single-line QLineEdit whose typed characters
// pass the input mode's filter, whose rate rewrite runs when it loses the
// focus, and whose text line sits vertically centred between two strips that
// count as its border.

#include <QBasicTimer>
#include <QClipboard>
#include <QLineEdit>
#include <QRect>
#include <QString>
#include <optional>

#include "app/controls.h"
#include "entry/events.h"
#include "shells/qt/gbk.h"

namespace quvenda {

class Field final : public QLineEdit {
 public:
  Field(const ControlSettings& settings, EventLayer& events, GbkCodec& codec, QWidget* parent);

  // WriteContent: the text as given, caret at 0, nothing selected, view at the
  // start, and exactly one content-changed notification.
  void Write(const QString& text);

  // Text that a screen reader's user inserts or sets in place of [start, end):
  // the operator's input, so its characters pass the filter as typed ones do,
  // and the field changes and notifies as it does for typing.
  void ReplaceAsTyped(int start, int end, const QString& text);

  // Where the character at `offset` is drawn, in the field's coordinates.
  QRect CharacterRect(int offset) const;

  Control FormName() const { return control_; }

  // The text line, in the field's coordinates; the rest of the box is border.
  QRect TextLine() const { return contentsRect(); }
  bool InTextLine(QPointF pos) const { return TextLine().contains(pos.toPoint()); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void LayOutTextLine();
  void Paste(QClipboard::Mode mode);
  void PlaceCaret(const QRegion& painted);
  void InvertCaret(QPainter& painter);
  QString Filtered(const QString& typed);
  void OnTextChanged();

  struct Selection {
    int start, length;
    bool caret_at_start;
  };

  const Control control_;
  const InputMode mode_;
  EventLayer& events_;
  GbkCodec& codec_;
  bool writing_ = false;  // WriteContent's own change raises no notification of Qt's
  std::optional<Selection> kept_;  // hidden while the field has no focus

  // The caret, blinked by the field itself (see field.cpp).
  int flash_time_ = 0;  // the desktop's blink period, 0 for a caret that stays
  int caret_width_ = 1;
  QBasicTimer blink_;
  QRect caret_;                // where the caret stands, in the field's coordinates
  bool caret_shown_ = false;   // the field shows a caret at all
  bool caret_on_ = false;      // the blink's phase
  bool caret_drawn_ = false;   // the pixels at caret_ are inverted on the screen
  bool blink_pending_ = false; // the next paint may be the blink's alone
};

}  // namespace quvenda
