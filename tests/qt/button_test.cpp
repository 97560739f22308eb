// The push buttons under a held Space and under the right mouse button, with
// the key events in the orders the platforms really deliver them.
#include <gtest/gtest.h>

#include <QPushButton>
#include <vector>

#include "harness.h"

namespace quvenda::test {
namespace {

using C = Control;

struct SpaceEvent {
  bool press;
  bool marked_repeat;  // QKeyEvent::isAutoRepeat()
};

// Space held through three repeats and let go, as each platform delivers it.
struct HeldSpace {
  const char* how;
  std::vector<SpaceEvent> held;  // after the first press, before the last release
};

const HeldSpace kHeldSpace[] = {
    // X11 as Qt sees it when it recognises the server's release+press pairs.
    {"x11-pairs", {{false, true}, {true, true}, {false, true}, {true, true}, {false, true}, {true, true}}},
    // X11 with detectable auto-repeat: further presses, unmarked.
    {"x11-presses-only", {{true, false}, {true, false}, {true, false}}},
    // Windows and Wayland clients: presses marked as repeats.
    {"marked-presses", {{true, true}, {true, true}, {true, true}}},
};

class ButtonTest : public WindowTest {
 protected:
  void Space(bool press, bool repeat) {
    QTest::simulateEvent(Handle(), press, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), repeat);
  }
  QPushButton& ButtonOf(C c) { return *static_cast<QPushButton*>(Window().Widget(c)); }
  // Both buttons write the result field once per click: 计算按钮 its result,
  // 清除按钮 the empty text.
  int Clicks() { return CountSeen(C::Result, Event::ContentChanged); }
};

TEST_F(ButtonTest, HeldSpaceKeepsTheButtonPressedAndClicksOnceOnTheLastRelease) {
  for (C button : {C::Calculate, C::Clear}) {
    for (const HeldSpace& held : kHeldSpace) {
      SCOPED_TRACE(testing::Message() << (button == C::Calculate ? "计算按钮 " : "清除按钮 ") << held.how);
      Window().WriteContent(C::TopUp, "100");
      Window().WriteContent(C::Bonus, "20");
      Window().WriteContent(C::Rate, "1");
      Window().WriteContent(C::Result, "");
      Window().GiveFocus(button);
      Log().clear();

      Space(true, false);
      EXPECT_TRUE(ButtonOf(button).isDown());
      for (const SpaceEvent& e : held.held) {
        Space(e.press, e.marked_repeat);
        EXPECT_TRUE(ButtonOf(button).isDown()) << "let go by a repeat";
        EXPECT_EQ(Clicks(), 0) << "clicked while Space is held";
      }
      EXPECT_EQ(Text(C::TopUp), "100");

      Space(false, false);
      EXPECT_FALSE(ButtonOf(button).isDown());
      EXPECT_EQ(Clicks(), 1);
      EXPECT_EQ(Text(C::Result), button == C::Calculate ? "0.8333333333333" : "");
      EXPECT_EQ(Text(C::TopUp), button == C::Calculate ? "100" : "");
      EXPECT_EQ(Focus(), button);
      // Every press, repeats included, is a key down of the control that has
      // the focus (observed on 清除按钮; 计算按钮's handler ignores Space).
      if (button == C::Clear) {
        int presses = 1;
        for (const SpaceEvent& e : held.held) presses += e.press;
        EXPECT_EQ(CountSeen(C::Clear, Event::KeyDown), presses);
      }
    }
  }
}

TEST_F(ButtonTest, RightButtonNeitherFocusesNorPressesAButton) {
  for (C button : {C::Calculate, C::Clear}) {
    SCOPED_TRACE(button == C::Calculate ? "计算按钮" : "清除按钮");
    Window().WriteContent(C::TopUp, "100");
    Window().WriteContent(C::Result, "");
    ClickTextLine(C::Rate);  // empties it: the focus is there, with a rate typed
    Type("0.50");
    Log().clear();

    const QPoint centre = Window().Widget(button)->mapTo(&Window(), QPoint(55, 15));
    QTest::mousePress(Handle(), Qt::RightButton, Qt::NoModifier, centre);
    EXPECT_FALSE(ButtonOf(button).isDown());
    EXPECT_EQ(Focus(), C::Rate);
    QTest::mouseRelease(Handle(), Qt::RightButton, Qt::NoModifier, centre);
    QTest::mouseDClick(Handle(), Qt::RightButton, Qt::NoModifier, centre);

    EXPECT_EQ(Focus(), C::Rate);
    EXPECT_EQ(Text(C::Rate), "0.50") << "the rate was rewritten: it lost the focus";
    EXPECT_EQ(CountSeen(C::Rate, Event::LostFocus), 0);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(Text(C::TopUp), "100");

    // The left button, by contrast, takes the focus first and then clicks.
    QTest::mouseClick(Handle(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(Focus(), button);
    EXPECT_EQ(Text(C::Rate), button == C::Calculate ? "0.5" : "");
    EXPECT_EQ(Clicks(), 1);
  }
}

}  // namespace
}  // namespace quvenda::test
