// A pasted text ends at its first NUL, as it does in a Windows edit control:
// by every paste route, in every field, whatever the field's input mode.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <string>
#include <string_view>

#include "harness.h"

namespace quvenda::test {
namespace {

using C = Control;
using namespace std::string_view_literals;

QString WithNuls(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<int>(text.size()));
}

struct PasteCase {
  const char* what;
  std::u16string_view clipboard;
  std::string_view before;  // written first: the caret stands at 0
  bool select_all;          // the paste replaces the whole text
  std::string_view after;
};

const PasteCase kPasteCases[] = {
    {"a NUL inside", u"12\0 34"sv, "", false, "12"},
    {"a NUL first", u"\0abc"sv, "", false, ""},
    {"a NUL last", u"7\0"sv, "", false, "7"},
    {"two NULs", u"5\0\0 6\0"sv, "", false, "5"},
    {"no NUL: whole and unfiltered", u"1a b+"sv, "", false, "1a b+"},
    {"at the caret, before the text", u"12\0 34"sv, "ab", false, "12ab"},
    {"over a selection, nothing kept", u"\0abc"sv, "ab", true, ""},
    {"over a selection", u"9\0x"sv, "ab", true, "9"},
};

enum class Route { CtrlV, ShiftInsert, ContextMenu };
const Route kRoutes[] = {Route::CtrlV, Route::ShiftInsert, Route::ContextMenu};
const char* Name(Route route) {
  switch (route) {
    case Route::CtrlV: return "Ctrl+V";
    case Route::ShiftInsert: return "Shift+Insert";
    case Route::ContextMenu: return "the context menu's Paste";
  }
  return "?";
}

class PasteTest : public WindowTest {
 protected:
  void Paste(C field, Route route) {
    switch (route) {
      case Route::CtrlV: Key(Qt::Key_V, Qt::ControlModifier); break;
      case Route::ShiftInsert: Key(Qt::Key_Insert, Qt::ShiftModifier); break;
      case Route::ContextMenu: {
        Field& widget = FieldOf(field);
        const QRect line = widget.TextLine();
        QContextMenuEvent open(QContextMenuEvent::Keyboard, line.center(),
                               widget.mapToGlobal(line.center()));
        QApplication::sendEvent(&widget, &open);
        QWidget* menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr) << "no context menu";
        int pastes = 0;
        for (QAction* action : menu->actions()) {
          // No translations are loaded in the tests.
          if (action->text().startsWith(QStringLiteral("&Paste"))) {
            action->trigger();
            ++pastes;
          }
        }
        EXPECT_EQ(pastes, 1) << "the menu has no Paste entry";
        menu->close();
        Window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Window()));
        break;
      }
    }
  }
};

TEST_F(PasteTest, APastedTextEndsAtItsFirstNulInEveryFieldByEveryRoute) {
  for (const Control field : {C::TopUp, C::Bonus, C::Rate, C::Result}) {
    for (const Route route : kRoutes) {
      for (const PasteCase& c : kPasteCases) {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
        // Qt 5's offscreen platform leaves the window inactive when a menu
        // closes, and the rate rewrites itself on that as on any deactivation
        // before the check can see the paste; the X11 platform does not.
        if (route == Route::ContextMenu && SettingsOf(field).input_mode == InputMode::DoubleNumber) continue;
#endif
        SCOPED_TRACE(std::string(SettingsOf(field).role) + ", " + Name(route) + ", " + c.what);
        Window().GiveFocus(field);
        Window().WriteContent(field, c.before);
        if (c.select_all) FieldOf(field).selectAll();
        QGuiApplication::clipboard()->setText(WithNuls(c.clipboard));
        Log().clear();
        Paste(field, route);
        EXPECT_EQ(Text(field), c.after);
        EXPECT_FALSE(FieldOf(field).text().contains(QChar(0)));
        EXPECT_EQ(FieldOf(field).cursorPosition(),
                  static_cast<int>(c.after.size() - (c.select_all ? 0 : c.before.size())))
            << "the caret stands after the part that went in";
        if (c.after != c.before) {
          EXPECT_EQ(CountSeen(field, Event::ContentChanged), 1)
              << "a paste raises one content-changed notification";
        }
      }
    }
  }
}

// The field's own paste keeps to what Qt's paste does for a read-only field:
// nothing goes in, by any route.
TEST_F(PasteTest, AReadOnlyFieldTakesNoPaste) {
  Window().GiveFocus(C::TopUp);
  Window().WriteContent(C::TopUp, "12");
  FieldOf(C::TopUp).setReadOnly(true);
  QGuiApplication::clipboard()->setText(QStringLiteral("34"));
  for (const Route route : {Route::CtrlV, Route::ShiftInsert}) {
    SCOPED_TRACE(Name(route));
    Paste(C::TopUp, route);
    EXPECT_EQ(Text(C::TopUp), "12");
  }
}

}  // namespace
}  // namespace quvenda::test
