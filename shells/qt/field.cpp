#include "shells/qt/field.h"

#include <QAction>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleHints>
#include <QStyleOption>
#include <QTimerEvent>
#include <algorithm>
#include <limits>

#include "entry/field.h"
#include "shells/qt/qt_compat.h"
#include "shells/qt/widgets.h"

namespace quvenda {
namespace {

// A QString's UTF-16 units as the core's field rules take them.
std::u16string_view Units(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

// The sunken edge, as thick as a Windows client edge.
constexpr int kEdge = 2;

void DrawSunkenEdge(QPainter& p, const QRect& r) {
  const int x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
  p.setPen(QColor(160, 160, 160));
  p.drawLine(x0, y0, x1 - 1, y0);
  p.drawLine(x0, y0, x0, y1 - 1);
  p.setPen(QColor(255, 255, 255));
  p.drawLine(x0, y1, x1, y1);
  p.drawLine(x1, y0, x1, y1);
  p.setPen(QColor(105, 105, 105));
  p.drawLine(x0 + 1, y0 + 1, x1 - 2, y0 + 1);
  p.drawLine(x0 + 1, y0 + 1, x0 + 1, y1 - 2);
  p.setPen(QColor(227, 227, 227));
  p.drawLine(x0 + 1, y1 - 1, x1 - 1, y1 - 1);
  p.drawLine(x1 - 1, y0 + 1, x1 - 1, y1 - 1);
}

bool IsPrintable(const QString& text) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
    return c.unicode() >= 32 && c.unicode() != 127;
  });
}

bool AltOnly(const QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  return mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier);
}

// Whether a key event's text is typed characters, as Windows would deliver
// them: control codes (Enter, Backspace, Delete's 127) are editing commands,
// not characters, and so is anything typed with Ctrl (Ctrl+V arrives as code
// 22), while Ctrl+Alt is AltGr and types.
bool IsTyped(const QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers();
  if (mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier)) return false;
  return !AltOnly(event) && IsPrintable(event->text());
}

// With Alt alone held a key makes a system character on Windows, which an
// edit control never inserts; Qt would insert the key's text.
bool IsSystemCharacter(const QKeyEvent* event) {
  return AltOnly(event) && IsPrintable(event->text());
}

// A popup (the context menu) holds the keyboard while it is open, and Qt
// reports that as a loss of the focus; Windows does not, so neither the
// rewrite nor a notification comes of it.
bool IsPopup(const QFocusEvent* event) { return event->reason() == Qt::PopupFocusReason; }

// The style of a field that draws its own caret: the application's style in
// everything but the caret, which Qt then draws zero pixels wide.
class OwnCaretStyle final : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_TextCursorWidth) return 0;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// Turns Qt's own caret blink off, for the whole application (the fields are
// its only line edits), and returns the desktop's blink period, read before.
// Once per application: a second field must not read back the 0.
int TurnOffQtsBlink() {
  static QPointer<QStyleHints> turned_off;
  static int desktop = 0;
  QStyleHints* hints = QGuiApplication::styleHints();
  if (turned_off != hints) {
    desktop = hints->cursorFlashTime();
    hints->setCursorFlashTime(0);
    turned_off = hints;
  }
  return desktop;
}

// Qt's caret rectangle (QLineEdit::cursorRect, the one input methods get)
// reaches this many pixels to the left of the caret that Qt draws; Qt has
// no query for the caret's own place. The window test holds the field's
// caret to a plain QLineEdit's, pixel for pixel, on every Qt built here.
constexpr int kCaretRectLead = 5;

// An entry of the context menu as Qt's standard menu has it: Qt's own
// translation of the text where one is loaded, the shortcut after a tab, the
// desktop theme's icon where it has one.
struct Entry {
  const char* text;
  QKeySequence::StandardKey key;
  const char* icon;
};

QAction* AddEntry(QMenu& menu, const Entry& entry, bool enabled) {
  QString label = QCoreApplication::translate("QLineEdit", entry.text);
  if (entry.key != QKeySequence::UnknownKey &&
      !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus)) {
    label += QLatin1Char('\t') + QKeySequence(entry.key).toString(QKeySequence::NativeText);
  }
  QAction* action = menu.addAction(label);
  action->setEnabled(enabled);
  const QIcon icon = QIcon::fromTheme(QLatin1String(entry.icon));
  if (!icon.isNull()) action->setIcon(icon);
  return action;
}

constexpr Entry kUndo{"&Undo", QKeySequence::Undo, "edit-undo"};
constexpr Entry kRedo{"&Redo", QKeySequence::Redo, "edit-redo"};
constexpr Entry kCut{"Cu&t", QKeySequence::Cut, "edit-cut"};
constexpr Entry kCopy{"&Copy", QKeySequence::Copy, "edit-copy"};
constexpr Entry kPaste{"&Paste", QKeySequence::Paste, "edit-paste"};
constexpr Entry kDelete{"Delete", QKeySequence::UnknownKey, "edit-delete"};
constexpr Entry kSelectAll{"Select All", QKeySequence::SelectAll, "edit-select-all"};

}  // namespace

Field::Field(const ControlSettings& settings, EventLayer& events, GbkCodec& codec, QWidget* parent)
    : QLineEdit(parent),
      control_(settings.control),
      mode_(settings.input_mode),
      events_(events),
      codec_(codec) {
  setFrame(false);
  setAttribute(Qt::WA_OpaquePaintEvent);  // paintEvent covers every pixel
  setAlignment(ToQtAlignment(settings.align) | Qt::AlignVCenter);
  setMaxLength(std::numeric_limits<int>::max());
  QPalette colours = palette();
  colours.setColor(QPalette::Text, ToQColor(settings.text_colour));
  colours.setColor(QPalette::Base, ToQColor(settings.background));
  setPalette(colours);
  // Tab moves the focus by the entry layer's cycle and a click focuses only on
  // the text line (mousePressEvent), so Qt may not focus the field by itself.
  setFocusPolicy(Qt::TabFocus);
  // Text comes in by typing, pasting and the program's own writes; a field
  // takes no drops, like a Windows edit control.
  setAcceptDrops(false);
  setAccessibleName(FromUtf8(CaptionOf(settings.control)));
  setGeometry(settings.left, settings.top, settings.width, settings.height);
  LayOutTextLine();
  connect(this, &QLineEdit::textChanged, this, [this] { OnTextChanged(); });

  // Qt blinks a QLineEdit's caret by repainting the caret's place, and each
  // such paint lays out and draws the whole line again: with a megabyte of
  // pasted text that kept an idle program busy on a quarter of a core. The
  // field blinks its caret itself instead, by inverting the caret's pixels
  // (as Qt draws its caret), and the line is drawn only when something
  // about it changes. Qt keeps its caret still and draws it zero pixels wide.
  flash_time_ = TurnOffQtsBlink();
  caret_width_ = std::max(1, style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
  auto* own_caret = new OwnCaretStyle;
  own_caret->setParent(this);
  setStyle(own_caret);
}

void Field::timerEvent(QTimerEvent* event) {
  if (event->timerId() != blink_.timerId()) {
    QLineEdit::timerEvent(event);
    return;
  }
  caret_on_ = !caret_on_;
  blink_pending_ = true;
  update(caret_);
}

// After the line has been drawn: where the caret now stands, whether it
// shows (as Qt decides for its own), and the blink restarted in its visible
// phase, as after any change.
void Field::PlaceCaret(const QRegion& painted) {
  const QRect before = caret_drawn_ ? caret_ : QRect();
  // Qt's caret rectangle reaches one pixel below the line as well.
  const QRect around = cursorRect();
  caret_ = QRect(around.x() + kCaretRectLead, around.y(), caret_width_,
                 std::max(0, around.height() - 1)) &
           rect();
  QStyleOptionFrame option;
  initStyleOption(&option);
  caret_shown_ = hasFocus() && (!hasSelectedText() ||
                                style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected,
                                                   &option, this) != 0);
  caret_on_ = true;
  if (caret_shown_ && flash_time_ >= 2)
    blink_.start(flash_time_ / 2, this);
  else
    blink_.stop();
  caret_drawn_ = false;  // the line was just drawn without it
  // A paint that covered only part of the old or the new place cannot leave
  // the caret whole: the whole field is painted again (once: that paint
  // covers both).
  if (!painted.contains(rect()) && ((!before.isEmpty() && !painted.contains(before)) ||
                                    (!caret_.isEmpty() && !painted.contains(caret_)))) {
    update();
  }
}

void Field::InvertCaret(QPainter& painter) {
  painter.save();
  painter.setCompositionMode(QPainter::RasterOp_NotDestination);
  painter.fillRect(caret_, Qt::black);
  painter.restore();
  caret_drawn_ = !caret_drawn_;
}

void Field::Write(const QString& text) {
  writing_ = true;
  setText(text);
  setCursorPosition(0);  // drops the selection and scrolls back to the start
  writing_ = false;
  kept_.reset();
  events_.RaiseEvent(control_, Event::ContentChanged);
}

void Field::ReplaceAsTyped(int start, int end, const QString& text) {
  if (isReadOnly()) return;
  const int n = static_cast<int>(this->text().size());
  start = std::clamp(start, 0, n);
  end = std::clamp(end, start, n);
  const QString kept = Filtered(text);
  // Characters the field refuses leave it as it was, selection included, as
  // refused keystrokes do; only an empty text deletes the range.
  if (kept.isEmpty() && (!text.isEmpty() || start == end)) return;
  setSelection(start, end - start);
  insert(kept);  // replaces the selection, as a typed character would
}

QRect Field::CharacterRect(int offset) const {
  const QString shown = text();
  const int n = static_cast<int>(shown.size());
  offset = std::clamp(offset, 0, n);
  // Measured from the caret, whose place already allows for the alignment
  // and for how far the line has scrolled.
  const QFontMetrics metrics = fontMetrics();
  const int caret_x = cursorRect().center().x();
  const auto advance = [&](int i) {
    return metrics.horizontalAdvance(shown.left(static_cast<TextSize>(i)));
  };
  const int left = caret_x + advance(offset) - advance(cursorPosition());
  const int width = offset < n ? metrics.horizontalAdvance(shown.at(offset)) : 0;
  const QRect line = TextLine();
  return QRect(left, line.top(), std::max(width, 1), line.height());
}

void Field::OnTextChanged() {
  if (!writing_) events_.RaiseEvent(control_, Event::ContentChanged);
}

void Field::LayOutTextLine() {
  const int line = fontMetrics().height();
  // A field too low for one line of text and its edges grows downwards.
  if (height() < line + 2 * kEdge) resize(width(), line + 2 * kEdge);
  const int inside = height() - 2 * kEdge;
  const int above = (inside - line) / 2;  // the odd pixel stays below
  setContentsMargins(kEdge, kEdge + above, kEdge, kEdge + inside - line - above);
}

QString Field::Filtered(const QString& typed) {
  const std::u16string kept = KeepTyped(mode_, Units(typed));
  return QString::fromUtf16(kept.data(), static_cast<TextSize>(kept.size()));
}

// The clipboard's text goes in as it stands, unfiltered, but only up to its
// first line break or NUL, as in a single-line Windows edit control: it
// takes the first line of a zero-terminated string, where Qt would keep the
// rest and show the NUL and the line breaks as blanks.
void Field::Paste(QClipboard::Mode mode) {
  if (isReadOnly()) return;
  const QMimeData* offered = QGuiApplication::clipboard()->mimeData(mode);
  if (offered == nullptr || !offered->hasText()) return;
  const QString offered_text = offered->text();
  const std::u16string_view first = FirstLine(Units(offered_text));
  const QString text = QString::fromUtf16(first.data(), static_cast<TextSize>(first.size()));
  if (!text.isEmpty() || hasSelectedText()) insert(text);
}

void Field::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {  // Ctrl+V, Shift+Insert
    Paste(QClipboard::Clipboard);
    event->accept();
    return;
  }
  if (IsSystemCharacter(event)) {
    event->ignore();
    return;
  }
  // A single-line edit control moves the caret on Up and Down as on Left and
  // Right, one character, Shift extending the selection (Ctrl makes no word
  // jump of them); with Alt it is a system key and moves nothing.
  if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) &&
      !event->modifiers().testFlag(Qt::AltModifier)) {
    const bool mark = event->modifiers().testFlag(Qt::ShiftModifier);
    if (event->key() == Qt::Key_Down) {
      cursorForward(mark, 1);
    } else {
      cursorBackward(mark, 1);
    }
    event->accept();
    return;
  }
  if (IsTyped(event)) {
    const QString typed = event->text();
    const QString kept = Filtered(typed);
    if (kept != typed) {  // a rejected character vanishes without a trace
      if (!kept.isEmpty()) insert(kept);
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

void Field::inputMethodEvent(QInputMethodEvent* event) {
  // Composed text is typed text: it passes the same filter, character by character.
  const QString commit = event->commitString();
  const QString kept = Filtered(commit);
  if (kept == commit) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent filtered(event->preeditString(), event->attributes());
  filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
  QLineEdit::inputMethodEvent(&filtered);
  event->setAccepted(filtered.isAccepted());
}

void Field::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (IsPopup(event)) return;
  if (kept_) {  // the selection comes back as it was, caret on its side
    if (kept_->caret_at_start)
      setSelection(kept_->start + kept_->length, -kept_->length);
    else
      setSelection(kept_->start, kept_->length);
    kept_.reset();
  }
  events_.RaiseEvent(control_, Event::GotFocus);
}

void Field::focusOutEvent(QFocusEvent* event) {
  if (IsPopup(event)) {
    QLineEdit::focusOutEvent(event);
    return;
  }
  const int selection_start = hasSelectedText() ? selectionStart() : cursorPosition();
  if (auto rewrite = FocusLossRewrite(mode_, codec_.Encode(text()), selection_start)) {
    setText(codec_.Decode(rewrite->text));  // raises the one content-changed
    setCursorPosition(std::clamp(rewrite->caret, 0, static_cast<int>(text().size())));
    kept_.reset();
  } else if (hasSelectedText()) {
    kept_ = Selection{selectionStart(), selectionLength(), cursorPosition() == selectionStart()};
  } else {
    kept_.reset();
  }
  QLineEdit::focusOutEvent(event);  // hides the selection
  events_.RaiseEvent(control_, Event::LostFocus);
}

void Field::mousePressEvent(QMouseEvent* event) {
  if (!InTextLine(MousePosition(event))) {  // the border: no caret, no focus
    event->ignore();
    return;
  }
  if (event->button() == Qt::LeftButton && !hasFocus()) setFocus(Qt::MouseFocusReason);
  QLineEdit::mousePressEvent(event);
}

void Field::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!InTextLine(MousePosition(event))) {
    event->ignore();
    return;
  }
  QLineEdit::mouseDoubleClickEvent(event);
}

void Field::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Mouse && !TextLine().contains(event->pos())) {
    event->ignore();
    return;
  }
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
  // The entries of Qt's standard menu, enabled as Qt enables them, with the
  // field's own paste behind Paste, the same as Ctrl+V.
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool editable = !isReadOnly();
  const bool selected = hasSelectedText();
  if (editable) {
    connect(AddEntry(*menu, kUndo, isUndoAvailable()), &QAction::triggered, this, &QLineEdit::undo);
    connect(AddEntry(*menu, kRedo, isRedoAvailable()), &QAction::triggered, this, &QLineEdit::redo);
    menu->addSeparator();
    connect(AddEntry(*menu, kCut, selected), &QAction::triggered, this, &QLineEdit::cut);
  }
  connect(AddEntry(*menu, kCopy, selected), &QAction::triggered, this, &QLineEdit::copy);
  if (editable) {
    const bool offered = !QGuiApplication::clipboard()->text().isEmpty();
    connect(AddEntry(*menu, kPaste, offered), &QAction::triggered, this,
            [this] { Paste(QClipboard::Clipboard); });
    // Delete with a selection deletes exactly it.
    connect(AddEntry(*menu, kDelete, selected), &QAction::triggered, this, &QLineEdit::del);
  }
  menu->addSeparator();
  const bool all_selected =
      selectionStart() == 0 && selectionLength() == static_cast<int>(text().size());
  connect(AddEntry(*menu, kSelectAll, !text().isEmpty() && !all_selected), &QAction::triggered,
          this, &QLineEdit::selectAll);
  menu->popup(event->globalPos());
}

void Field::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the X11 selection, which may hold a NUL as well.
  if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
    deselect();
    Paste(QClipboard::Selection);
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void Field::paintEvent(QPaintEvent* event) {
  const bool blink_only = blink_pending_ && caret_.contains(event->rect());
  blink_pending_ = false;
  if (blink_only) {
    // Nothing but the blink's phase has changed: the pixels at the caret are
    // inverted once more, and the rest of the line stays as it was painted.
    QPainter painter(this);
    if (painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes)) {
      if (caret_drawn_ != (caret_shown_ && caret_on_)) InvertCaret(painter);
      return;
    }
  }
  QLineEdit::paintEvent(event);  // the text line
  // Then, outside it, the strips above and below and the sunken edge: the
  // field covers its whole box, so nothing beneath needs painting first.
  QPainter painter(this);
  const QColor background = palette().color(QPalette::Base);
  const QRect line = TextLine();
  painter.fillRect(QRect(0, 0, width(), line.top()), background);
  painter.fillRect(QRect(0, line.bottom() + 1, width(), height() - line.bottom() - 1), background);
  painter.fillRect(QRect(0, line.top(), line.left(), line.height()), background);
  painter.fillRect(QRect(line.right() + 1, line.top(), width() - line.right() - 1, line.height()),
                   background);
  DrawSunkenEdge(painter, rect());
  PlaceCaret(event->region());
  if (caret_shown_ && caret_on_) InvertCaret(painter);
}

void Field::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) LayOutTextLine();
  QLineEdit::changeEvent(event);
}

}  // namespace quvenda
