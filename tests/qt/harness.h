#pragma once
// The real main window under test, driven through Qt's real event path: key
// and mouse input enters at the QWindow, as the platform would deliver it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry/events.h"
#include "shells/qt/field.h"
#include "shells/qt/main_window.h"

namespace quvenda::test {

// Events no handler of the program takes, seen through observers bound to them.
struct Seen {
  Control control;
  Event event;
  EventArgs args;
};
inline std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}
template <Control C, Event E>
void Note(Form&, const EventArgs& args) {
  Log().push_back({C, E, args});
}

// The program's own bindings plus observers on pairs the program leaves unbound.
inline std::vector<Binding> ObservedBindings() {
  std::vector<Binding> all(kBindings.begin(), kBindings.end());
  const Binding observers[] = {
      {Control::TopUp, Event::ContentChanged, &Note<Control::TopUp, Event::ContentChanged>},
      {Control::Bonus, Event::ContentChanged, &Note<Control::Bonus, Event::ContentChanged>},
      {Control::Rate, Event::ContentChanged, &Note<Control::Rate, Event::ContentChanged>},
      {Control::Result, Event::ContentChanged, &Note<Control::Result, Event::ContentChanged>},
      {Control::Rate, Event::LostFocus, &Note<Control::Rate, Event::LostFocus>},
      {Control::Result, Event::KeyDown, &Note<Control::Result, Event::KeyDown>},
      {Control::Clear, Event::KeyDown, &Note<Control::Clear, Event::KeyDown>},
      {Control::Result, Event::LeftButtonDown, &Note<Control::Result, Event::LeftButtonDown>},
  };
  for (const Binding& observer : observers) {
    for (const Binding& own : kBindings) {
      EXPECT_FALSE(own.control == observer.control && own.event == observer.event)
          << "an observer would hide the program's own binding";
    }
    all.push_back(observer);
  }
  return all;
}

inline int CountSeen(Control control, Event event) {
  int n = 0;
  for (const Seen& seen : Log()) n += seen.control == control && seen.event == event;
  return n;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log().clear();
    QApplication::setQuitOnLastWindowClosed(false);  // each test closes its own window
    window_ = std::make_unique<MainWindow>(bindings_);
    window_->ShowCentred();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  void TearDown() override { window_.reset(); }

  MainWindow& Window() { return *window_; }
  QWindow* Handle() { return window_->windowHandle(); }
  Field& FieldOf(Control c) { return *window_->FieldWidget(c); }

  void Type(std::string_view ascii) {
    for (char c : ascii) QTest::keyClick(Handle(), c);
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(Handle(), key, mods);
  }
  // A key that types text the QTest key tables do not know (Chinese, say).
  void TypeText(const QString& text) {
    QTest::sendKeyEvent(QTest::Click, Handle(), Qt::Key_unknown, text, Qt::NoModifier);
  }
  void Click(Control c, QPoint local, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(Handle(), button, Qt::NoModifier, window_->Widget(c)->mapTo(window_.get(), local));
  }
  void ClickTextLine(Control field) { Click(field, FieldOf(field).TextLine().center()); }

  std::string Text(Control c) { return window_->ReadContent(c); }
  std::optional<Control> Focus() { return window_->FocusedControl(); }

  std::vector<Binding> bindings_ = ObservedBindings();
  std::unique_ptr<MainWindow> window_;
};

}  // namespace quvenda::test
