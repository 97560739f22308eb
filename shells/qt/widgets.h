#pragma once
// The labels and push buttons of the main window, and the small conversions
// from the control table's data to Qt's.

#include <QColor>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <optional>
#include <string_view>

#include "app/controls.h"
#include "shells/qt/qt_compat.h"
#include "entry/events.h"

namespace quvenda {

inline QColor ToQColor(Rgb c) { return QColor(c.r, c.g, c.b); }
inline QString FromUtf8(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<TextSize>(s.size()));
}
Qt::Alignment ToQtAlignment(Align align);

// A plain rectangle that paints its background and one clipped, unwrapped
// line of text, vertically centred; an ampersand is just an ampersand. Its
// colours are the product's, or the platform's palette (window text on the
// window's ground) while the desktop asks for high contrast.
class Label final : public QWidget {
 public:
  Label(const ControlSettings& settings, QWidget* parent);
  void FollowPlatformColours(bool follow);
  const QString& text() const { return text_; }
  Qt::Alignment alignment() const { return alignment_; }
  // The field this label captions, if any.
  std::optional<Control> CaptionedField() const { return caption_of_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QString text_;
  const QColor colour_;
  const QColor background_;
  const Qt::Alignment alignment_;
  const std::optional<Control> caption_of_;
  bool platform_colours_ = false;
};

// An ordinary push button that is never a default button: Enter does not
// press it and the arrows do not move the focus on (their key-down events are
// all they give); Space and the mouse click it as usual, and each click
// raises its clicked event. Space held down keeps it drawn pressed, through
// the keyboard's auto-repeat, and only letting go clicks. Only the left
// button presses it or gives it the focus. While it has the focus it shows
// its focus frame, however the focus came to it.
class Button final : public QPushButton {
 public:
  Button(const ControlSettings& settings, EventLayer& events, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  const Control control_;
  EventLayer& events_;
};

}  // namespace quvenda
