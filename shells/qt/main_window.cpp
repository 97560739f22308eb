#include "shells/qt/main_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <stdexcept>

#include "entry/keys.h"
#include "shells/qt/accessibility.h"
#include "shells/qt/field.h"
#include "shells/qt/high_contrast.h"
#include "shells/qt/key_map.h"
#include "shells/qt/qt_compat.h"
#include "shells/qt/widgets.h"
#include "shells/qt/x11_keyboard.h"

// The window's icon is a resource of this static library. Nothing refers to
// the resource's own initialiser, so the linker would leave it out of the
// program (and the window without its icon) unless it is called by name,
// which Q_INIT_RESOURCE does, and only from the global namespace.
static void InitialiseResources() { Q_INIT_RESOURCE(quvenda); }

namespace quvenda {
namespace {

// Title bar with the system menu and the close button only; the fixed size
// (min = max) keeps the operator from resizing it.
constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowCloseButtonHint;

int MouseModifiers(Qt::KeyboardModifiers mods) {
  return ModifierState(mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::ShiftModifier),
                       mods.testFlag(Qt::AltModifier), 0);
}

}  // namespace

bool InputFilter::eventFilter(QObject* receiver, QEvent* event) {
  return window_.PreTranslate(receiver, event);
}

MainWindow::MainWindow(std::span<const Binding> bindings)
    : QWidget(nullptr, kWindowFlags), events_(*this, bindings), filter_(*this) {
  InitialiseResources();
  InstallAccessibility();  // before any interface of the window is asked for
  setWindowTitle(FromUtf8(kMainWindow.title));
  setWindowIcon(QIcon(QStringLiteral(":/quvenda/quvenda.png")));
  setAttribute(Qt::WA_OpaquePaintEvent);  // paints its own dark cyan
  setFixedSize(kMainWindow.width, kMainWindow.height);
  // Created in table order: later rows stack on top, as on Windows.
  for (const ControlSettings& settings : kControls) {
    QWidget* widget = nullptr;
    switch (settings.kind) {
      case ControlKind::Field:
        widget = new Field(settings, events_, codec_, this);
        break;
      case ControlKind::Label:
        widget = new Label(settings, this);
        break;
      case ControlKind::Button:
        widget = new Button(settings, events_, this);
        break;
    }
    controls_[Index(settings.control)] = widget;
    product_palettes_[Index(settings.control)] = widget->palette();
  }
  contrast_ = std::make_unique<HighContrastWatch>([this](bool on) { FollowPlatformColours(on); });
  FollowPlatformColours(contrast_->IsOn());
  qApp->installEventFilter(&filter_);
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(&filter_);
  contrast_.reset();  // no word of a switch reaches controls on their way out
  // The controls refer to the codec and the event layer: they go first.
  for (QWidget*& widget : controls_) {
    delete widget;
    widget = nullptr;
  }
}

Field* MainWindow::FieldWidget(Control field) const {
  return SettingsOf(field).kind == ControlKind::Field ? static_cast<Field*>(Widget(field))
                                                       : nullptr;
}

std::optional<Control> MainWindow::ControlOf(const QObject* object) const {
  for (const ControlSettings& settings : kControls)
    if (controls_[Index(settings.control)] == object) return settings.control;
  return std::nullopt;
}

void MainWindow::ShowCentred() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) throw std::runtime_error("no screen to show the window on");
  // The primary screen need not start at the desktop's origin (a second
  // monitor to its left, say): the halves count from its own corner.
  const QRect area = screen->geometry();
  origin_ = area.topLeft() + QPoint(CentredOrigin(area.width(), kMainWindow.width),
                                    CentredOrigin(area.height(), kMainWindow.height));
  move(origin_);
  AskForTrueKeyReleases();  // a held Space must not click a button
  events_.StartDelivery();
  show();
  if (!testAttribute(Qt::WA_WState_Created) || windowHandle() == nullptr)
    throw std::runtime_error("the window system refused the window");
  KeepOuterSize();
}

// The outer size, frame and title included, is 380 × 250. A window manager
// adds its frame only after the window is shown (and may change it later), so
// the client size is fitted whenever the frame's size becomes known or
// changes. Without a window manager there is no frame and the client is the
// whole 380 × 250.
void MainWindow::KeepOuterSize() {
  if (!isVisible()) return;
  const QSize frame = frameGeometry().size() - geometry().size();
  if (frame == corrected_for_) return;
  corrected_for_ = frame;
  setFixedSize(kMainWindow.width - frame.width(), kMainWindow.height - frame.height());
  move(origin_);
}

bool MainWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::WindowDeactivate:
      events_.OnDeactivate();  // the focus widget has not lost the focus yet
      break;
    case QEvent::WindowActivate: {
      const bool handled = QWidget::event(event);
      events_.OnWindowFocus();
      return handled;
    }
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize: {
      const bool handled = QWidget::event(event);
      KeepOuterSize();
      return handled;
    }
    default: break;
  }
  return QWidget::event(event);
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), platform_colours_ ? palette().color(QPalette::Window)
                                                    : ToQColor(kMainWindow.background));
}

// The platform's palette is what the desktop's own theme gives the
// application (a high-contrast theme's colours, where the platform theme
// has them), not the style's built-in one, which would ignore it. Each
// widget reads it while painting, so a change of the desktop's theme while
// high contrast is on shows at once too.
void MainWindow::FollowPlatformColours(bool follow) {
  if (follow == platform_colours_) return;
  platform_colours_ = follow;
  for (const ControlSettings& settings : kControls) {
    QWidget* widget = Widget(settings.control);
    switch (settings.kind) {
      case ControlKind::Field:
        // An empty palette sets no colour of its own: the field inherits the
        // window's, which is the application's. The product's palette set
        // back gives the field exactly the colours it was built with.
        widget->setPalette(follow ? QPalette() : product_palettes_[Index(settings.control)]);
        break;
      case ControlKind::Label:
        static_cast<Label*>(widget)->FollowPlatformColours(follow);
        break;
      case ControlKind::Button:
        break;  // drawn in the platform's colours either way
    }
  }
  update();
}

bool MainWindow::PreTranslate(QObject* receiver, QEvent* event) {
  // Only key presses and left-button presses are input the layer acts on;
  // the second press of a double click comes as a double click, not a press.
  switch (event->type()) {
    case QEvent::KeyPress: break;
    case QEvent::MouseButtonPress:
      if (static_cast<const QMouseEvent*>(event)->button() == Qt::LeftButton) break;
      return false;
    default: return false;
  }
  InputMessage message;
  const std::optional<Control> control = ControlOf(receiver);
  if (control) {
    message.addressee = Addressee::Control;
    message.control = *control;
  } else if (receiver == this) {
    message.addressee = Addressee::MainWindow;
  } else {
    return false;  // another window's input, or the QWindow's: never ours
  }

  if (event->type() == QEvent::KeyPress) {
    // Qt offers a key to the focus widget, then to each parent while it is
    // ignored; only the first offer is the key's own message.
    const QWidget* focus = QApplication::focusWidget();
    if (receiver != (focus != nullptr ? focus : this)) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const KeyInput input = TranslateKey(key->key(), key->modifiers());
    message.kind = input.system ? InputKind::SysKeyDown : InputKind::KeyDown;
    message.key_code = input.key_code;
    message.modifiers = input.modifiers;
  } else {
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    // A press that a child (a label, a field's border) ignored travels on to
    // the window: not the window's.
    if (receiver == this && childAt(MousePosition(mouse).toPoint()) != nullptr) return false;
    if (const Field* field = control ? FieldWidget(*control) : nullptr) {
      if (!field->InTextLine(MousePosition(mouse))) return false;  // the border
    }
    message.kind = InputKind::LeftButtonDown;
    message.modifiers = MouseModifiers(mouse->modifiers());
  }
  return events_.PreTranslateInput(message);
}

std::string MainWindow::ReadContent(Control field) {
  const Field* widget = FieldWidget(field);
  return widget != nullptr ? codec_.Encode(widget->text()) : std::string();
}

void MainWindow::WriteContent(Control field, std::string_view gbk_text) {
  Field* widget = FieldWidget(field);
  if (widget == nullptr) return;
  widget->Write(codec_.Decode(gbk_text));
}

void MainWindow::AnnounceResult(Control field) {
  Field* widget = FieldWidget(field);
  if (widget == nullptr) return;
  Announce(*widget, widget->accessibleName() + QLatin1Char(' ') + widget->text());
}

void MainWindow::GiveFocus(Control control) {
  QWidget* widget = Widget(control);
  if (QApplication::focusWidget() == widget) return;
  // Not Tab's reason: a field keeps its caret and selection, nothing is selected.
  widget->setFocus(Qt::OtherFocusReason);
}

std::optional<Control> MainWindow::FocusedControl() const {
  return ControlOf(QApplication::focusWidget());
}

bool MainWindow::IsAvailable(Control control) const {
  const QWidget* widget = Widget(control);
  return widget != nullptr && widget->isVisible() && widget->isEnabled();
}

bool MainWindow::IsEnabled(Control control) const {
  const QWidget* widget = Widget(control);
  return widget != nullptr && widget->isEnabled();
}

void MainWindow::RequestClose() { close(); }

}  // namespace quvenda
