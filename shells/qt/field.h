#pragma once
// A field of the main window: a single-line QLineEdit whose typed characters
// pass the input mode's filter, whose rate rewrite runs when it loses the
// focus, and whose text line sits vertically centred between two strips that
// count as its border.

#include <QLineEdit>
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
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void LayOutTextLine();
  bool Accepts(QChar c);
  QString Filtered(const QString& typed);
  void OnTextChanged();
  void PasteClipboard();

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
};

}  // namespace quvenda
