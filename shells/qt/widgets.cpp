#include "shells/qt/widgets.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace quvenda {
namespace {

// Keys a Windows push button outside a dialog does nothing with, while Qt's
// would press it (Enter, for a default button) or move the focus along Qt's
// own focus chain (the arrows). Here they only raise their key-down event.
bool IsInertKey(const QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right: return true;
    default: return false;
  }
}

}  // namespace

Qt::Alignment ToQtAlignment(Align align) {
  switch (align) {
    case Align::Left: return Qt::AlignLeft;
    case Align::Centre: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
  }
  return Qt::AlignLeft;
}

Label::Label(const ControlSettings& settings, QWidget* parent)
    : QWidget(parent),
      text_(FromUtf8(settings.text)),
      colour_(ToQColor(settings.text_colour)),
      background_(ToQColor(settings.background)),
      alignment_(ToQtAlignment(settings.align) | Qt::AlignVCenter),
      caption_of_(settings.caption_of) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(text_);
  setGeometry(settings.left, settings.top, settings.width, settings.height);
}

void Label::FollowPlatformColours(bool follow) {
  if (follow == platform_colours_) return;
  platform_colours_ = follow;
  update();
}

void Label::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), platform_colours_ ? palette().color(QPalette::Window) : background_);
  painter.setPen(platform_colours_ ? palette().color(QPalette::WindowText) : colour_);
  // drawText clips to the widget; TextSingleLine keeps a line break from wrapping.
  painter.drawText(rect(), static_cast<int>(alignment_) | Qt::TextSingleLine, text_);
}

Button::Button(const ControlSettings& settings, EventLayer& events, QWidget* parent)
    : QPushButton(FromUtf8(settings.text), parent), control_(settings.control), events_(events) {
  setAutoDefault(false);
  setDefault(false);
  // Not Qt's click focus, which any mouse button gives: mousePressEvent
  // focuses the button on a left press only.
  setFocusPolicy(Qt::TabFocus);
  setGeometry(settings.left, settings.top, settings.width, settings.height);
  connect(this, &QAbstractButton::clicked, this,
          [this] { events_.RaiseEvent(control_, Event::Clicked); });
}

void Button::keyPressEvent(QKeyEvent* event) {
  if (IsInertKey(event)) {
    event->ignore();
    return;
  }
  // Space held down: a repeat, marked as such or (an X server asked for
  // presses only) just a further press. The button stays pressed as it is.
  if (event->key() == Qt::Key_Space && (event->isAutoRepeat() || isDown())) {
    event->accept();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void Button::keyReleaseEvent(QKeyEvent* event) {
  if (IsInertKey(event)) {
    event->ignore();
    return;
  }
  // The release half of a repeat: the key is still held.
  if (event->key() == Qt::Key_Space && event->isAutoRepeat()) {
    event->accept();
    return;
  }
  QPushButton::keyReleaseEvent(event);
}

void Button::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();  // neither pressed nor focused
    return;
  }
  // The focus first, as a Windows button takes it while processing the press,
  // so the field that had it has rewritten its text before the click.
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  QPushButton::mousePressEvent(event);
}

}  // namespace quvenda

namespace quvenda {

void Button::focusInEvent(QFocusEvent* event) {
  QPushButton::focusInEvent(event);  // draws the focus frame first
  events_.RaiseEvent(control_, Event::GotFocus);
}

void Button::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  events_.RaiseEvent(control_, Event::LostFocus);
}

// Styles such as Fusion draw a button's focus only after Qt's own Tab
// handling has marked the window as keyboard-driven. Here the focus moves by
// the program's own rules (Enter from the rate field, Tab through the entry
// layer), which Qt never counts as such, so the operator would not see that
// Enter now calculates. The focused button asks for its frame itself.
void Button::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  if (option.state.testFlag(QStyle::State_HasFocus)) option.state |= QStyle::State_KeyboardFocusChange;
  painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace quvenda
