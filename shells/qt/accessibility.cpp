#include "shells/qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QFontMetrics>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "shells/qt/field.h"
#include "shells/qt/main_window.h"
#include "shells/qt/text_spans.h"
#include "shells/qt/widgets.h"

namespace quvenda {
namespace {

// Qt 6 lists relations in a QList, Qt 5 in a QVector.
using Relations = decltype(std::declval<QAccessibleInterface&>().relations());

int Length(const QString& text) { return static_cast<int>(text.size()); }

// A field and a line read alike, whichever boundary is asked for: a line is
// one sentence and one paragraph, and "no boundary" is the whole text too.
TextUnit UnitOf(QAccessible::TextBoundaryType boundary) {
  switch (boundary) {
    case QAccessible::CharBoundary: return TextUnit::Character;
    case QAccessible::WordBoundary: return TextUnit::Word;
    default: return TextUnit::Line;
  }
}

QString Piece(const QString& text, TextSpan span, int* start, int* end) {
  *start = span.start;
  *end = span.end;
  return text.mid(span.start, span.end - span.start);
}

// The text interface over a one-line text: every query is answered from the
// text alone, by TextSpan's bounded walks; Qt's own boundary code is never
// reached. -1 stands for the end of the text and -2 for the caret, as Qt's
// bridges pass them.
class OneLineText : public QAccessibleTextInterface {
 public:
  QString text(int start, int end) const override {
    const QString all = Text();
    const int n = Length(all);
    if (end < 0 || end > n) end = n;
    start = std::clamp(start, 0, end);
    return all.mid(start, end - start);
  }
  int characterCount() const override { return Length(Text()); }

  QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                       int* end) const override {
    const QString all = Text();
    return Piece(all, SpanAt(all, Resolve(offset), UnitOf(boundary)), start, end);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                           int* end) const override {
    const QString all = Text();
    return Piece(all, SpanBefore(all, Resolve(offset), UnitOf(boundary)), start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                          int* end) const override {
    const QString all = Text();
    return Piece(all, SpanAfter(all, Resolve(offset), UnitOf(boundary)), start, end);
  }

  // The whole text is one run of the same attributes (Qt's line edit answers
  // runs of no length, and a screen reader that builds the line from the runs
  // then loses its last character).
  QString attributes(int offset, int* start, int* end) const override {
    const int n = characterCount();
    if (n == 0 || offset < 0 || offset > n) {
      *start = *end = std::clamp(offset, 0, n);
      return QString();
    }
    *start = 0;
    *end = n;
    return QString();
  }

  void scrollToSubstring(int, int) override {}

 protected:
  virtual QString Text() const = 0;
  virtual int Caret() const = 0;

 private:
  int Resolve(int offset) const {
    if (offset == -1) return characterCount();
    if (offset == -2) return Caret();
    return offset;
  }
};

Relations WithRelation(Relations relations, QAccessible::Relation match, QWidget* other,
                       QAccessible::RelationFlag flag) {
  if (other == nullptr || !(match & flag)) return relations;
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(other))
    relations.append({iface, QAccessible::Relation(flag)});
  return relations;
}

MainWindow* WindowOf(const QWidget* widget) {
  return widget != nullptr ? dynamic_cast<MainWindow*>(widget->window()) : nullptr;
}

// A field: editable text named by its caption and labelled by it.
class FieldAccessible final : public QAccessibleWidget,
                              public OneLineText,
                              public QAccessibleEditableTextInterface {
 public:
  explicit FieldAccessible(Field* field) : QAccessibleWidget(field, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
      return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text which) const override {
    if (which == QAccessible::Value) return field()->text();
    return QAccessibleWidget::text(which);
  }
  using OneLineText::text;

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = !field()->isReadOnly();
    state.readOnly = field()->isReadOnly();
    state.selectableText = true;
    state.multiLine = false;  // the bridge reports a single line
    return state;
  }

  Relations relations(QAccessible::Relation match) const override {
    QWidget* caption = nullptr;
    if (const MainWindow* window = WindowOf(field())) {
      for (const ControlSettings& row : kControls) {
        if (row.kind == ControlKind::Label && row.caption_of == field()->FormName())
          caption = window->Widget(row.control);
      }
    }
    return WithRelation(QAccessibleWidget::relations(match), match, caption, QAccessible::Label);
  }

  // Caret and selection, as the field has them.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !field()->hasSelectedText()) return;
    *start = field()->selectionStart();
    *end = *start + Length(field()->selectedText());
  }
  int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) field()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    if (index != 0) return;
    const int n = characterCount();
    start = std::clamp(start, 0, n);
    end = std::clamp(end, 0, n);
    field()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return field()->cursorPosition(); }
  void setCursorPosition(int position) override {
    field()->setCursorPosition(std::clamp(position, 0, characterCount()));
  }
  QRect characterRect(int offset) const override {
    const QRect local = field()->CharacterRect(offset);
    return QRect(field()->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = field()->mapFromGlobal(point);
    if (!field()->rect().contains(local)) return -1;
    return field()->cursorPositionAt(local);
  }

  // Text put in through the interface is the operator's input.
  void deleteText(int start, int end) override { field()->ReplaceAsTyped(start, end, QString()); }
  void insertText(int offset, const QString& text) override {
    field()->ReplaceAsTyped(offset, offset, text);
  }
  void replaceText(int start, int end, const QString& text) override {
    field()->ReplaceAsTyped(start, end, text);
  }

 protected:
  QString Text() const override { return field()->text(); }
  int Caret() const override { return field()->cursorPosition(); }

 private:
  Field* field() const { return static_cast<Field*>(widget()); }
};

// A caption or the credit line: a label whose text can be read, and for a
// caption the label of its field.
class LabelAccessible final : public QAccessibleWidget, public OneLineText {
 public:
  explicit LabelAccessible(Label* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  QString text(QAccessible::Text which) const override {
    if (which == QAccessible::Name) return label()->text();
    return QAccessibleWidget::text(which);
  }
  using OneLineText::text;

  Relations relations(QAccessible::Relation match) const override {
    QWidget* field = nullptr;
    if (const MainWindow* window = WindowOf(label()); window != nullptr && label()->CaptionedField())
      field = window->Widget(*label()->CaptionedField());
    return WithRelation(QAccessibleWidget::relations(match), match, field, QAccessible::Labelled);
  }

  // A label has neither caret nor selection.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}

  QRect characterRect(int offset) const override {
    const QString all = label()->text();
    const int n = Length(all);
    if (offset < 0 || offset >= n) return QRect();
    const QFontMetrics metrics = label()->fontMetrics();
    const QRect box = label()->rect();
    const int width = metrics.horizontalAdvance(all);
    int left = box.left();
    if (label()->alignment() & Qt::AlignRight) left = box.right() + 1 - width;
    const int x = left + metrics.horizontalAdvance(all.left(offset));
    const int top = box.top() + (box.height() - metrics.height()) / 2;
    const QRect local(x, top, metrics.horizontalAdvance(all.at(offset)), metrics.height());
    return QRect(label()->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    for (int i = 0; i < characterCount(); ++i)
      if (characterRect(i).contains(point)) return i;
    return -1;
  }

 protected:
  QString Text() const override { return label()->text(); }
  int Caret() const override { return 0; }

 private:
  Label* label() const { return static_cast<Label*>(widget()); }
};

// The main window: a frame named by its title.
class WindowAccessible final : public QAccessibleWidget {
 public:
  explicit WindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
};

QAccessibleInterface* ProgramInterface(const QString&, QObject* object) {
  if (auto* field = dynamic_cast<Field*>(object)) return new FieldAccessible(field);
  if (auto* label = dynamic_cast<Label*>(object)) return new LabelAccessible(label);
  if (auto* window = dynamic_cast<MainWindow*>(object)) return new WindowAccessible(window);
  return nullptr;
}

#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
// Qt before 6.8 has no announcement of its own, and its bridge sends a
// description change with the object itself as the data, which Orca cannot
// speak ("bad content sent to speak()"). So the program sends the event as
// AT-SPI defines it, on the bridge's own connection to the accessibility bus,
// to the path the bridge gives the widget's interface.
const QString kObjects = QStringLiteral("/org/a11y/atspi/accessible/");

QDBusMessage ObjectEvent(QWidget* widget, const QString& name) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  if (iface == nullptr) return {};
  return QDBusMessage::createSignal(kObjects + QString::number(QAccessible::uniqueId(iface)),
                                    QStringLiteral("org.a11y.atspi.Event.Object"), name);
}

QVariant Application(const QDBusConnection& bus) {  // (so): who sends it, and its root
  QDBusArgument application;
  application.beginStructure();
  application << bus.baseService() << QDBusObjectPath(kObjects + QStringLiteral("root"));
  application.endStructure();
  return QVariant::fromValue(application);
}

void SendDescriptionChange(const QDBusConnection& bus, QWidget* widget, const QString& description) {
  QDBusMessage event = ObjectEvent(widget, QStringLiteral("PropertyChange"));
  if (event.type() != QDBusMessage::SignalMessage) return;
  event << QStringLiteral("accessible-description") << 0 << 0
        << QVariant::fromValue(QDBusVariant(description)) << Application(bus);
  bus.send(event);
}

// The event Qt 6.8's bridge sends for an announcement: politeness 1 is
// "polite", said after what is being said now.
void SendAnnouncement(const QDBusConnection& bus, QWidget* widget, const QString& message) {
  QDBusMessage event = ObjectEvent(widget, QStringLiteral("Announcement"));
  if (event.type() != QDBusMessage::SignalMessage) return;
  event << QString() << 1 << 0 << QVariant::fromValue(QDBusVariant(message)) << Application(bus);
  bus.send(event);
}

// Whether a client of the accessibility bus has asked for announcements, as
// the registry keeps them ("Object:Announcement"; "Object:" alone would be
// every object event, which says nothing of what the client understands).
// Asked at each announcement: it is one short call, once per calculation.
bool AnnouncementsWanted(const QDBusConnection& bus) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
      QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("GetRegisteredEvents"));
  const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  // a(ss): the listener's bus name and the event it listens for.
  const QDBusArgument listeners = reply.arguments().constFirst().value<QDBusArgument>();
  bool wanted = false;
  listeners.beginArray();
  while (!listeners.atEnd()) {
    QString client, event;
    listeners.beginStructure();
    listeners >> client >> event;
    listeners.endStructure();
    if (event.startsWith(QStringLiteral("object:announcement"), Qt::CaseInsensitive)) wanted = true;
  }
  listeners.endArray();
  return wanted;
}
#endif

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(&ProgramInterface);
    return true;
  }();
  static_cast<void>(installed);
}

void Announce(QWidget& source, const QString& message) {
  if (!QAccessible::isActive() || message.isEmpty()) return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent event(&source, message);
  event.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
  QAccessible::updateAccessibility(&event);
#else
  const QDBusConnection bus(QStringLiteral("a11y"));  // the bridge's, by its name
  if (!bus.isConnected()) return;
  if (AnnouncementsWanted(bus)) {
    SendAnnouncement(bus, &source, message);
    return;
  }
  // Orca 43 has no announcements and reads live regions only in web pages,
  // but it speaks a change of the focused control's description. The
  // widget's own description stays as it is: the event says the message, and
  // a second one says the description is back, so that what a reader keeps
  // of it is not the message either.
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr || focus->window() != source.window()) return;
  SendDescriptionChange(bus, focus, message);
  SendDescriptionChange(bus, focus, focus->accessibleDescription());
#endif
}

}  // namespace quvenda
