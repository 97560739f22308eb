#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QMessageBox>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <stdexcept>

#include "harness.h"
#include "shells/qt/run.h"
#include "shells/qt/widgets.h"

namespace quvenda::test {
namespace {

using C = Control;

// ---------------------------------------------------------------- the window

TEST_F(WindowTest, OpensTitledFixedAndCentredWithTheFocusIn编辑框1) {
  EXPECT_EQ(Window().windowTitle(), QStringLiteral("Quvenda1.01"));
  // The outer size counts the frame. The offscreen platform runs twice: once
  // without a frame (as on X11 without a window manager), where the client is
  // the whole 380 × 250, and once with its 2-pixel stand-in frame.
  EXPECT_EQ(Window().frameGeometry().size(), QSize(380, 250));
  const QMargins frame = Window().windowHandle()->frameMargins();
  EXPECT_EQ(Window().size(), QSize(380 - frame.left() - frame.right(), 250 - frame.top() - frame.bottom()));
  if (qEnvironmentVariable("QT_QPA_PLATFORM").contains(QStringLiteral("unframed"))) {
    EXPECT_EQ(frame, QMargins());
    EXPECT_EQ(Window().size(), QSize(380, 250));
    EXPECT_EQ(Window().pos(), QPoint(493, 259));  // a 1366 × 768 screen
  }
  EXPECT_EQ(Window().minimumSize(), Window().maximumSize()) << "the operator could resize it";
  // Centred on the primary screen, wherever that stands on the desktop.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(Window().frameGeometry().topLeft(),
            screen.topLeft() + QPoint((screen.width() - 380) / 2, (screen.height() - 250) / 2));
  if (qEnvironmentVariable("QT_QPA_PLATFORM").contains(QStringLiteral("two-screens"))) {
    EXPECT_EQ(screen, QRect(1920, 0, 1366, 768));
    EXPECT_EQ(Window().frameGeometry().topLeft(), QPoint(1920 + 493, 259));
  }
  const Qt::WindowFlags flags = Window().windowFlags();
  EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
  EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(flags.testFlag(Qt::Tool)) << "it needs its own taskbar entry";
  EXPECT_EQ(Window().parentWidget(), nullptr);
  EXPECT_EQ(Focus(), C::TopUp);
}

TEST(CentredOrigin, HalvesTowardsZero) {
  EXPECT_EQ(CentredOrigin(1366, 380), 493);
  EXPECT_EQ(CentredOrigin(768, 250), 259);
  EXPECT_EQ(CentredOrigin(301, 380), -39);
}

TEST_F(WindowTest, ControlsStandWhereTheTableSaysWithTheirTexts) {
  for (const ControlSettings& settings : kControls) {
    const QWidget* w = Window().Widget(settings.control);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), QRect(settings.left, settings.top, settings.width, settings.height))
        << settings.role;
    EXPECT_TRUE(w->isVisible()) << settings.role;
    EXPECT_TRUE(w->isEnabled()) << settings.role;
    if (settings.kind == ControlKind::Button) {
      const auto* button = static_cast<const QPushButton*>(w);
      EXPECT_EQ(button->text(), FromUtf8(settings.text));
      EXPECT_FALSE(button->autoDefault());
      EXPECT_FALSE(button->isDefault());
    } else if (settings.kind == ControlKind::Label) {
      EXPECT_EQ(static_cast<const Label*>(w)->text(), FromUtf8(settings.text));
    } else {
      EXPECT_EQ(w->accessibleName(), FromUtf8(CaptionOf(settings.control)));
      EXPECT_TRUE(Text(settings.control).empty());
    }
  }
  EXPECT_EQ(Window().Widget(C::TopUp)->accessibleName(), QStringLiteral("充值金额"));
  EXPECT_EQ(Window().Widget(C::Result)->accessibleName(), QStringLiteral("核算结果"));
}

// Colours read back from the rendered window. Text is antialiased, so a
// text colour counts the pixels at or very near it.
struct Pixels {
  QImage image;
  int Count(QRect r, QColor colour, int tolerance = 0) const {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        const int distance = std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                             std::abs(c.blue() - colour.blue());
        n += distance <= tolerance;
      }
    }
    return n;
  }
  int CountNear(QRect r, QColor colour) const { return Count(r, colour, 60); }
};

TEST_F(WindowTest, PaintsDarkCyanYellowGreenAndARedResult) {
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);
  Key(Qt::Key_Return);  // all empty: a result to show in red
  ASSERT_EQ(Text(C::Result), "-1.#IND");
  Pixels px{Window().grab().toImage().convertToFormat(QImage::Format_RGB32)};
  ASSERT_EQ(px.image.size(), Window().size());
  if (const QString out = qEnvironmentVariable("QUVENDA_GRAB"); !out.isEmpty()) px.image.save(out);
  const QColor cyan(0, 128, 128), yellow(255, 255, 0), green(0, 255, 0), red(255, 0, 0),
      white(255, 255, 255);
  EXPECT_EQ(px.image.pixelColor(2, 2), cyan);
  EXPECT_EQ(px.image.pixelColor(370, 230), cyan);
  EXPECT_EQ(px.image.pixelColor(150, 60), cyan);  // between the controls
  for (C caption : {C::TopUpCaption, C::BonusCaption, C::RateCaption, C::ResultCaption}) {
    const QRect r = Window().Widget(caption)->geometry();
    EXPECT_GT(px.CountNear(r, yellow), 10) << SettingsOf(caption).role;
    EXPECT_EQ(px.CountNear(r, green), 0) << SettingsOf(caption).role;
    EXPECT_EQ(px.image.pixelColor(r.topLeft()), cyan) << SettingsOf(caption).role;
  }
  const QRect credit = Window().Widget(C::CreditLine)->geometry();
  EXPECT_GT(px.CountNear(credit, green), 10);
  EXPECT_EQ(px.CountNear(credit, yellow), 0);
  const QRect result = Window().Widget(C::Result)->geometry();
  EXPECT_GT(px.CountNear(result, red), 10);
  EXPECT_GT(px.Count(result.adjusted(2, 2, -2, -2), white), 100);
  const QRect top_up = Window().Widget(C::TopUp)->geometry();
  EXPECT_EQ(px.CountNear(top_up, red), 0);
  EXPECT_GT(px.Count(top_up.adjusted(2, 2, -2, -2), white), 300);
}

TEST_F(WindowTest, TheRateCaptionIsRightAlignedTheOthersLeft) {
  Pixels px{Window().grab().toImage().convertToFormat(QImage::Format_RGB32)};
  const QColor yellow(255, 255, 0);
  auto yellow_columns = [&](C label) {
    const QRect r = Window().Widget(label)->geometry();
    int first = -1, last = -1;
    for (int x = r.left(); x <= r.right(); ++x)
      if (px.CountNear(QRect(x, r.top(), 1, r.height()), yellow) > 0) {
        if (first < 0) first = x - r.left();
        last = x - r.left();
      }
    return std::pair{first, r.width() - 1 - last};  // margins left and right
  };
  const auto [rate_left, rate_right] = yellow_columns(C::RateCaption);
  EXPECT_LT(rate_right, rate_left) << "费率 should hug the right edge";
  const auto [bonus_left, bonus_right] = yellow_columns(C::BonusCaption);
  EXPECT_LE(bonus_left, bonus_right) << "赠送金额 should start at the left edge";
}

// Enter from the rate field and Tab move the focus by the program's own
// rules; the button that gets it must still show it, or the operator cannot
// tell that Enter now calculates.
TEST_F(WindowTest, AButtonShowsItsFocusHoweverTheFocusCameToIt) {
  struct Row {
    const char* how;
    C button;
    std::function<void()> move;
  };
  const Row rows[] = {
      {"Enter from the rate field", C::Calculate,
       [this] {
         Window().GiveFocus(C::Rate);
         Key(Qt::Key_Return);
       }},
      {"Tab", C::Clear,
       [this] {
         Window().GiveFocus(C::Result);
         Key(Qt::Key_Tab);
       }},
      {"Shift+Tab", C::Calculate,
       [this] {
         Window().GiveFocus(C::Result);
         Key(Qt::Key_Backtab, Qt::ShiftModifier);
       }},
  };
  for (const Row& row : rows) {
    Window().GiveFocus(C::TopUp);
    const QImage unfocused = Window().Widget(row.button)->grab().toImage();
    row.move();
    ASSERT_EQ(Focus(), row.button) << row.how;
    const QImage focused = Window().Widget(row.button)->grab().toImage();
    EXPECT_NE(focused, unfocused) << row.how << ": the focused button looks unfocused";
  }
}

// ------------------------------------------------------------------- typing
//
// What the operator sees of typing, pasting, clicking, the focus and closing
// is in the scenario files (tests/scenarios), run on the real program by
// quvenda_scenario_runner. What stays here is what the operator cannot see
// or the scenarios cannot say: the events and their arguments, the GBK seam,
// input methods, the context menu, and the window's looks.

// What a field shows is Unicode; what the core reads is its GBK bytes.
TEST_F(WindowTest, TypedChineseReadsBackAsGbk) {
  Window().GiveFocus(C::Result);
  TypeText(QStringLiteral("费"));
  TypeText(QStringLiteral("１"));
  EXPECT_EQ(Text(C::Result), "\xB7\xD1\xA3\xB1");
}

TEST_F(WindowTest, ComposedTextPassesTheSameFilter) {
  QInputMethodEvent typed;
  typed.setCommitString(QStringLiteral("1a费.2-"));
  QApplication::sendEvent(&FieldOf(C::TopUp), &typed);
  EXPECT_EQ(Text(C::TopUp), "12-");
  Window().GiveFocus(C::Rate);
  QInputMethodEvent rate;
  rate.setCommitString(QStringLiteral("0.5x"));
  QApplication::sendEvent(&FieldOf(C::Rate), &rate);
  EXPECT_EQ(Text(C::Rate), "0.5");
  Window().GiveFocus(C::Result);
  QInputMethodEvent result;
  result.setCommitString(QStringLiteral("费率"));
  QApplication::sendEvent(&FieldOf(C::Result), &result);
  EXPECT_EQ(Text(C::Result), "\xB7\xD1\xC2\xCA");
}

// --------------------------------------------------------- mouse and focus

// A press on a field's text line is the field's LeftButtonDown, with the
// modifiers held; one on its border or the second press of a double click
// raises nothing (the result field's press is unbound, so an observer sees
// it).
TEST_F(WindowTest, OnlyALeftPressOnTheTextLineIsAFieldsPress) {
  Click(C::Result, QPoint(0, 0));
  EXPECT_EQ(CountSeen(C::Result, Event::LeftButtonDown), 0);
  ClickTextLine(C::Result);
  ASSERT_EQ(CountSeen(C::Result, Event::LeftButtonDown), 1);
  for (const Seen& s : Log()) {
    if (s.event == Event::LeftButtonDown) {
      EXPECT_EQ(s.args, ButtonArgs(0));
    }
  }
  const QPoint centre = FieldOf(C::Result).TextLine().center();
  QMouseEvent twice(QEvent::MouseButtonDblClick, centre, FieldOf(C::Result).mapToGlobal(centre),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&FieldOf(C::Result), &twice);
  EXPECT_EQ(CountSeen(C::Result, Event::LeftButtonDown), 1);
}

TEST_F(WindowTest, TheContextMenuPastesUnfilteredAndDoesNotCountAsALossOfFocus) {
  Window().GiveFocus(C::Rate);
  Type("0.50");
  // Up to the first line break, as Ctrl+V takes it.
  QGuiApplication::clipboard()->setText(QStringLiteral("x\ny"));
  const QRect line = FieldOf(C::Rate).TextLine();
  QContextMenuEvent open(QContextMenuEvent::Mouse, line.center(),
                         FieldOf(C::Rate).mapToGlobal(line.center()));
  QApplication::sendEvent(&FieldOf(C::Rate), &open);
  QWidget* menu = QApplication::activePopupWidget();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Text(C::Rate), "0.50") << "opening the menu rewrote the rate";
  // The menu's Paste entry (no translations are loaded in the tests).
  for (QAction* action : menu->actions()) {
    if (action->text().startsWith(QStringLiteral("&Paste"))) action->trigger();
  }
  EXPECT_EQ(Text(C::Rate), "0.50x");
  EXPECT_EQ(CountSeen(C::Rate, Event::LostFocus), 0);
  menu->close();
  // Whether closing a popup hands the activation back is the platform's
  // business (offscreen does not); the operator's next click does.
  Window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  EXPECT_EQ(Focus(), C::Rate);
  Key(Qt::Key_Tab);
  EXPECT_EQ(Text(C::Rate), "0.5");
}

// The field's own context menu against Qt's standard one for the same field
// in the same state: the same entries, worded alike, enabled alike, and each
// entry doing what Qt's does (the clipboard holds no NUL or line break here,
// so Paste too).
class FieldMenuTest : public WindowTest {
 protected:
  // A menu as the operator sees it: text, whether it can be chosen, icon.
  static std::vector<std::string> Entries(const QWidget& menu) {
    std::vector<std::string> entries;
    for (const QAction* action : menu.actions()) {
      if (action->isSeparator()) {
        entries.push_back("----");
        continue;
      }
      std::string entry = action->text().toStdString();
      if (!action->isEnabled()) entry += " (disabled)";
      if (!action->icon().isNull()) entry += " [" + action->icon().name().toStdString() + "]";
      entries.push_back(entry);
    }
    return entries;
  }

  // Opens the field's own menu through the real event, as a menu key would.
  QMenu* OpenOwnMenu(Field& field) {
    const QRect line = field.TextLine();
    QContextMenuEvent open(QContextMenuEvent::Keyboard, line.center(), field.mapToGlobal(line.center()));
    QApplication::sendEvent(&field, &open);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
  }

  void CloseMenu(QMenu* menu) {
    menu->close();
    Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
  }

  // What an entry leaves behind.
  struct Outcome {
    QString text, selected, clipboard;
    int caret;
    bool operator==(const Outcome&) const = default;
  };
  static Outcome OutcomeOf(const Field& field) {
    return {field.text(), field.selectedText(), QGuiApplication::clipboard()->text(), field.cursorPosition()};
  }
};

struct MenuState {
  const char* what;
  const char* text;     // written first
  int select_from;      // then selected from here, -1 for no selection
  int select_length;
  const char* typed;    // then typed
  bool undo;            // then one undo
  const char* clipboard;
  bool read_only;
};

const MenuState kMenuStates[] = {
    {"empty, nothing on the clipboard", "", -1, 0, "", false, "", false},
    {"text, caret at 0, text on the clipboard", "12345", -1, 0, "", false, "67", false},
    {"part selected", "12345", 1, 2, "", false, "67", false},
    {"all selected", "12345", 0, 5, "", false, "67", false},
    {"selected backwards", "12345", 4, -3, "", false, "67", false},
    {"after typing: undo", "", -1, 0, "12", false, "67", false},
    {"after an undo: redo", "", -1, 0, "12", true, "67", false},
    {"read-only, part selected", "12345", 1, 2, "", false, "67", true},
    {"read-only, nothing selected", "12345", -1, 0, "", false, "67", true},
};

TEST_F(FieldMenuTest, TheContextMenuOffersAndDoesWhatQtsStandardMenuDoes) {
  Field& field = FieldOf(C::TopUp);
  const auto enter = [&](const MenuState& state) {
    field.setReadOnly(false);
    Window().GiveFocus(C::TopUp);
    Window().WriteContent(C::TopUp, state.text);
    Type(state.typed);
    if (state.undo) field.undo();
    if (state.select_from >= 0) field.setSelection(state.select_from, state.select_length);
    if (*state.clipboard != '\0')
      QGuiApplication::clipboard()->setText(QString::fromLatin1(state.clipboard));
    else
      QGuiApplication::clipboard()->clear();
    field.setReadOnly(state.read_only);
  };
  for (const MenuState& state : kMenuStates) {
    SCOPED_TRACE(state.what);
    enter(state);
    QMenu* own = OpenOwnMenu(field);
    ASSERT_NE(own, nullptr) << "no context menu";
    const std::unique_ptr<QMenu> standard(field.createStandardContextMenu());
    const std::vector<std::string> entries = Entries(*own);
    EXPECT_EQ(entries, Entries(*standard));
    CloseMenu(own);
    // Each entry that can be chosen, chosen from either menu in the same state.
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i] == "----" || entries[i].find("(disabled)") != std::string::npos) continue;
      SCOPED_TRACE(entries[i]);
      enter(state);
      own = OpenOwnMenu(field);
      ASSERT_NE(own, nullptr);
      own->actions().at(static_cast<int>(i))->trigger();
      const Outcome by_own = OutcomeOf(field);
      CloseMenu(own);
      enter(state);
      const std::unique_ptr<QMenu> qts(field.createStandardContextMenu());
      qts->actions().at(static_cast<int>(i))->trigger();
      const Outcome by_qt = OutcomeOf(field);
      EXPECT_TRUE(by_own == by_qt) << "own: \"" << by_own.text.toStdString() << "\" selected \""
                                   << by_own.selected.toStdString() << "\" caret " << by_own.caret
                                   << " clipboard \"" << by_own.clipboard.toStdString() << "\"; Qt's: \""
                                   << by_qt.text.toStdString() << "\" selected \""
                                   << by_qt.selected.toStdString() << "\" caret " << by_qt.caret
                                   << " clipboard \"" << by_qt.clipboard.toStdString() << "\"";
    }
  }
  field.setReadOnly(false);
}

// Where two pictures differ: the box around the differing pixels and their
// number, or "none".
std::string DifferingPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "the sizes";
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  QRect box;
  int n = 0;
  for (int row = 0; row < x.height(); ++row) {
    for (int col = 0; col < x.width(); ++col) {
      if (x.pixel(col, row) != y.pixel(col, row)) {
        box |= QRect(col, row, 1, 1);
        ++n;
      }
    }
  }
  if (n == 0) return "none";
  return std::to_string(n) + " in " + std::to_string(box.width()) + "x" + std::to_string(box.height()) +
         "+" + std::to_string(box.x()) + "+" + std::to_string(box.y());
}

// The field blinks its caret itself: the caret it draws stands where Qt
// would draw its own, as wide, inverting the same pixels. A plain QLineEdit
// laid out alike, in a window of its own, shows Qt's caret for comparison
// (Qt's own blink is off in this program, so its caret stays shown).
TEST_F(WindowTest, TheFieldsCaretIsQtsCaretPixelForPixel) {
  const QString long_text(200, QLatin1Char('7'));
  struct CaretCase {
    QString text;
    int caret;
  };
  const CaretCase cases[] = {{QString(), 0},
                             {QStringLiteral("12345"), 0},
                             {QStringLiteral("12345"), 2},
                             {QStringLiteral("12345"), 5},
                             {QStringLiteral("1.5e+3"), 3},
                             {long_text, 200}};  // scrolled to show its end
  for (const C control : {C::TopUp, C::Bonus, C::Rate, C::Result}) {
    for (const CaretCase& c : cases) {
      SCOPED_TRACE(std::string(SettingsOf(control).role) + ", \"" + c.text.left(8).toStdString() +
                   "\", caret at " + std::to_string(c.caret));
      Field& field = FieldOf(control);
      Window().activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
      Window().GiveFocus(control);
      // How far a line edit has scrolled depends on where its caret was at
      // its last paint: both are painted with the caret at 0 first.
      field.setText(c.text);
      field.setCursorPosition(0);
      field.grab();
      field.setCursorPosition(c.caret);
      ASSERT_TRUE(field.hasFocus());
      const QImage ours = field.grab().toImage().copy(field.TextLine());

      QWidget host;
      QLineEdit plain(&host);
      plain.setFrame(false);
      plain.setFont(field.font());
      plain.setPalette(field.palette());
      plain.setAlignment(field.alignment());
      plain.setContentsMargins(field.contentsMargins());
      plain.setGeometry(QRect(QPoint(0, 0), field.size()));
      plain.setMaxLength(field.maxLength());
      plain.setText(c.text);
      plain.setCursorPosition(0);
      plain.grab();
      plain.setCursorPosition(c.caret);
      host.resize(field.size());
      const QImage unfocused = plain.grab().toImage().copy(field.TextLine());
      host.show();
      host.activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
      plain.setFocus();
      ASSERT_TRUE(plain.hasFocus());
      const QImage qts = plain.grab().toImage().copy(field.TextLine());
      ASSERT_NE(DifferingPixels(qts, unfocused), "none") << "the plain line edit showed no caret";
      EXPECT_EQ(DifferingPixels(ours, qts), "none");
      EXPECT_NE(DifferingPixels(ours, unfocused), "none") << "the field showed no caret";
    }
  }
}

TEST_F(WindowTest, TheRateRewriteComesBeforeTheLostFocusNotification) {
  Window().GiveFocus(C::Rate);
  Type("0.50");
  Log().clear();
  Key(Qt::Key_Tab);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0].event, Event::ContentChanged);
  EXPECT_EQ(Log()[1].event, Event::LostFocus);
}

TEST_F(WindowTest, WriteContentPutsTheCaretAtZeroAndRaisesOneNotification) {
  Type("999");
  FieldOf(C::TopUp).selectAll();
  Log().clear();
  Window().WriteContent(C::TopUp, "12345");
  EXPECT_EQ(CountSeen(C::TopUp, Event::ContentChanged), 1);
  EXPECT_EQ(FieldOf(C::TopUp).cursorPosition(), 0);
  EXPECT_FALSE(FieldOf(C::TopUp).hasSelectedText());
  Window().WriteContent(C::TopUp, "12345");  // the same text: still one notification
  EXPECT_EQ(CountSeen(C::TopUp, Event::ContentChanged), 2);
  Window().WriteContent(C::TopUp, "abc");  // never filtered
  EXPECT_EQ(Text(C::TopUp), "abc");
  EXPECT_EQ(Focus(), C::TopUp);
}

// --------------------------------------------------------------- the keys

TEST_F(WindowTest, KeysReachTheFocusedControlAsWindowsKeyCodes) {
  struct Row {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    EventArgs expected;
  };
  const Row rows[] = {
      {Qt::Key_5, Qt::KeypadModifier, KeyArgs(53, 0)},
      {Qt::Key_Minus, Qt::KeypadModifier, KeyArgs(189, 0)},
      {Qt::Key_Period, Qt::KeypadModifier, KeyArgs(190, 0)},
      {Qt::Key_Slash, Qt::KeypadModifier, KeyArgs(191, 0)},
      {Qt::Key_Asterisk, Qt::KeypadModifier, KeyArgs(106, 0)},
      {Qt::Key_Plus, Qt::KeypadModifier, KeyArgs(107, 0)},
      {Qt::Key_Down, Qt::KeypadModifier, KeyArgs(40, 0)},
      {Qt::Key_A, Qt::ShiftModifier, KeyArgs(65, 2)},
      {Qt::Key_Minus, Qt::AltModifier | Qt::ShiftModifier, KeyArgs(189, 6)},
      {Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, KeyArgs(13, 3)},
      {Qt::Key_Escape, Qt::ShiftModifier, KeyArgs(27, 2)},
      {Qt::Key_Tab, Qt::ControlModifier, KeyArgs(9, 1)},
      {Qt::Key_Delete, Qt::NoModifier, KeyArgs(46, 0)},
  };
  Window().GiveFocus(C::Result);
  for (const Row& row : rows) {
    Log().clear();
    Key(row.key, row.mods);
    // QTest presses the modifier keys first; the last key down is the key's own.
    const Seen* last = nullptr;
    for (const Seen& seen : Log())
      if (seen.event == Event::KeyDown) last = &seen;
    ASSERT_NE(last, nullptr) << "Qt key 0x" << std::hex << row.key;
    EXPECT_EQ(last->control, C::Result);
    EXPECT_EQ(last->args, row.expected) << "Qt key 0x" << std::hex << row.key;
  }
  EXPECT_TRUE(Window().isVisible()) << "Shift+Esc closed the window";
  EXPECT_EQ(Focus(), C::Result) << "Ctrl+Tab moved the focus";
}

TEST_F(WindowTest, TabAndEscRaiseNoKeyDown) {
  Window().GiveFocus(C::Clear);
  Log().clear();
  Key(Qt::Key_Tab);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(Focus(), C::Clear);
  for (const Seen& seen : Log()) {
    if (seen.event == Event::KeyDown) {
      EXPECT_NE(seen.args.values[0], 9);
    }
  }
}

TEST_F(WindowTest, WrittenGbkShowsAsChineseAndReadsBackTheSameBytes) {
  Window().WriteContent(C::Result, "\xBA\xCB\xCB\xE3");  // 核算
  EXPECT_EQ(FieldOf(C::Result).text(), QStringLiteral("核算"));
  EXPECT_EQ(Text(C::Result), "\xBA\xCB\xCB\xE3");
}

// ------------------------------------------------------- the whole program

TEST(Program, AWindowThatCannotBeBuiltShowsAnErrorBoxAndEndsWithMinusOne) {
  QApplication::setQuitOnLastWindowClosed(true);
  bool box_seen = false;
  bool box_has_parent = true;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int windows_behind_the_box = -1;
  std::function<void(int)> answer = [&](int tries_left) {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) {
      if (tries_left > 0) QTimer::singleShot(10, [&, tries_left] { answer(tries_left - 1); });
      return;
    }
    box_seen = true;
    box_has_parent = box->parentWidget() != nullptr;
    icon = box->icon();
    windows_behind_the_box = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
      windows_behind_the_box += w != box && w->isVisible();
    box->accept();
  };
  QTimer::singleShot(0, [&] { answer(500); });
  QApplication* app = qApp;
  const int code = RunQuvenda(*app, []() -> std::unique_ptr<MainWindow> {
    throw std::runtime_error("the window system refused the window");
  });
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(box_seen);
  EXPECT_FALSE(box_has_parent);
  EXPECT_EQ(icon, QMessageBox::Critical);
  EXPECT_EQ(windows_behind_the_box, 0);
  QApplication::setQuitOnLastWindowClosed(false);
}

}  // namespace
}  // namespace quvenda::test
