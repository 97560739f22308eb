// Runs the scenario files of tests/scenarios on the real Linux program: the
// program's own start-up (RunQuvenda) on the xcb platform of a real X server
// (Xvfb, no window manager), keys and mouse buttons injected into the server
// through XTEST, so that they come back to the program as the X events an
// operator's keyboard makes. The fields and the focus are read from the
// widgets. The Windows driver runs the very same files under wine.
//
//   quvenda_scenario_runner [--trace] FILE...
//
// Prints one line per check and ends with "RESULT <passed> <failed>"; exits
// with 0 only when every check passed. With --trace it prints, after every
// step, the four fields and the focus (for scripts/differential).
//
// What X cannot do as the operator's hardware does is said where it is done:
// the window manager's ways of closing (Alt+F4, the close button, the
// system menu) all end in the WM_DELETE_WINDOW message, which is sent here
// as a window manager sends it; switching to another window is another
// top-level window of this process taking the input focus.

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>
#include <QClipboard>
#include <QLineEdit>
#include <QThread>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "shells/qt/field.h"
#include "shells/qt/main_window.h"
#include "shells/qt/qt_compat.h"
#include "shells/qt/run.h"
#include "tests/scenarios/scenario.h"

namespace {
constexpr QEvent::Type kKeyPress = QEvent::KeyPress;  // before Xlib's macro of that name
}  // namespace

// Xlib's macros (Bool, Status, None, KeyPress...) clash with Qt's names:
// its headers come after all of Qt's.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>

namespace {

namespace sc = quvenda::scenario;
using quvenda::Control;
using quvenda::MainWindow;

Display* g_x = nullptr;
MainWindow* g_window = nullptr;
std::unique_ptr<QWidget> g_other;
bool g_trace = false;
int g_passed = 0, g_failed = 0;
std::string g_scenario;

void Log(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

bool Check(bool ok, const std::string& what) {
  (ok ? g_passed : g_failed)++;
  Log((ok ? "ok    " : "FAIL  ") + g_scenario + ": " + what);
  return ok;
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool g_button_held = false;

// The program's side of settling. Qt reads its X connection on a thread of
// its own, so a round trip on it does not show that the events before the
// reply have reached the program's queue yet. A client message sent to the
// program's window after the input is queued behind it on the same
// connection: once the program has seen it, it has seen all the input.
class SettleMarker final : public QAbstractNativeEventFilter {
 public:
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
#else
  bool nativeEventFilter(const QByteArray& type, void* message, long*) override {
#endif
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->type != atom) return false;
    seen = client->data.data32[0];
    return true;
  }

  unsigned long atom = 0;
  std::uint32_t seen = 0;
};
SettleMarker g_marker;

// A settling that gave up: what the step's state would show is a guess.
bool g_unsettled = false;
// Only reached when something is broken: a long paste, handled on a
// loaded machine, takes seconds.
constexpr int kSettleMs = 60000;

// Sends the marker to the program's window and handles events until it has
// come through; false if it has not within kSettleMs.
bool AwaitMarker() {
  if (g_window == nullptr || !g_window->isVisible()) return true;
  static std::uint32_t sent = 0;
  ++sent;
  XEvent marker{};
  marker.xclient.type = ClientMessage;
  marker.xclient.window = static_cast<Window>(g_window->winId());
  marker.xclient.message_type = g_marker.atom;
  marker.xclient.format = 32;
  marker.xclient.data.l[0] = static_cast<long>(sent);
  XSendEvent(g_x, marker.xclient.window, False, NoEventMask, &marker);
  XFlush(g_x);
  QElapsedTimer timer;
  timer.start();
  while (g_marker.seen != sent && timer.elapsed() < kSettleMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return g_marker.seen == sent;
}

// The X server has handled every input sent so far, and the program has read
// and handled every event that came of them. Fake input waits in the
// server's input queue after the request that made it, so a round trip
// alone does not show it handled: a last pointer move to a spot of its own,
// seen back through XQueryPointer, does (the queue keeps its order). Not
// while the button is held, where a move would drag. Then a round trip on
// the program's own connection (events to one client arrive in order,
// before the reply), the marker seen by the program (see SettleMarker) and
// its queue emptied: pass after pass until one finds nothing left.
void Settle() {
  if (!g_button_held) {
    static bool flip = false;
    flip = !flip;
    const int x = flip ? 1 : 2;
    XTestFakeMotionEvent(g_x, DefaultScreen(g_x), x, 1, CurrentTime);
    XSync(g_x, False);
    QElapsedTimer timer;
    timer.start();
    for (bool seen = false; !seen;) {
      Window root = 0, child = 0;
      int root_x = 0, root_y = 0, win_x = 0, win_y = 0;
      unsigned int mask = 0;
      XQueryPointer(g_x, DefaultRootWindow(g_x), &root, &child, &root_x, &root_y, &win_x, &win_y, &mask);
      seen = root_x == x && root_y == 1;
      if (!seen && timer.elapsed() > kSettleMs) {
        g_unsettled = true;
        break;
      }
      if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  } else {
    XSync(g_x, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  QGuiApplication::sync();
  if (!AwaitMarker()) g_unsettled = true;
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  for (int idle = 0, pass = 0; idle < 2 && pass < 1000; ++pass) {
    QCoreApplication::sendPostedEvents();
    idle = dispatcher != nullptr && dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : idle + 1;
  }
}

bool WaitFor(const std::function<bool()>& condition, int ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    Settle();
    if (condition()) return true;
    if (timer.elapsed() > ms) return false;
    Sleep(5);
  }
}

// ---------------------------------------------------------------- keys

KeySym KeySymOf(sc::Key key) {
  using K = sc::Key;
  if (key >= K::A && key <= K::Z) return XK_a + static_cast<KeySym>(static_cast<int>(key) - static_cast<int>(K::A));
  if (key >= K::D0 && key <= K::D9) return XK_0 + static_cast<KeySym>(static_cast<int>(key) - static_cast<int>(K::D0));
  if (key >= K::Kp0 && key <= K::Kp9) return XK_KP_0 + static_cast<KeySym>(static_cast<int>(key) - static_cast<int>(K::Kp0));
  switch (key) {
    case K::Enter: return XK_Return;
    case K::KpEnter: return XK_KP_Enter;
    case K::Down: return XK_Down;
    case K::Up: return XK_Up;
    case K::Left: return XK_Left;
    case K::Right: return XK_Right;
    case K::Home: return XK_Home;
    case K::End: return XK_End;
    case K::Delete: return XK_Delete;
    case K::Insert: return XK_Insert;
    case K::Backspace: return XK_BackSpace;
    case K::Tab: return XK_Tab;
    case K::Esc: return XK_Escape;
    case K::Space: return XK_space;
    case K::F4: return XK_F4;
    case K::Minus: return XK_minus;
    case K::Period: return XK_period;
    case K::KpMinus: return XK_KP_Subtract;
    case K::KpPoint: return XK_KP_Decimal;
    case K::KpSlash: return XK_KP_Divide;
    case K::KpStar: return XK_KP_Multiply;
    case K::KpPlus: return XK_KP_Add;
    default: return NoSymbol;
  }
}

KeyCode CodeOf(KeySym sym) { return XKeysymToKeycode(g_x, sym); }

void KeyEvent(KeyCode code, bool down) { XTestFakeKeyEvent(g_x, code, down ? True : False, CurrentTime); }

bool NumLockOn() {
  XkbStateRec state{};
  XkbGetState(g_x, XkbUseCoreKbd, &state);
  return (state.locked_mods & XkbKeysymToModifiers(g_x, XK_Num_Lock)) != 0;
}

void SetNumLock(bool on) {
  if (NumLockOn() == on) return;
  const KeyCode code = CodeOf(XK_Num_Lock);
  KeyEvent(code, true);
  KeyEvent(code, false);
  Settle();
}

void Modifiers(int modifiers, bool down) {
  const std::pair<int, KeySym> all[] = {{sc::kCtrl, XK_Control_L}, {sc::kShift, XK_Shift_L}, {sc::kAlt, XK_Alt_L}};
  for (const auto& [bit, sym] : all) {
    if (modifiers & bit) KeyEvent(CodeOf(sym), down);
  }
}

// A held key repeats as the X server repeats it for this program, which asks
// for detectable auto-repeat: the same press again and again, marked as a
// repeat, with no release between. XTEST cannot make those (the server drops
// a fake press of a key that is already down, and its own repeat comes at
// times of its own, not a count of the scenario's), so the runner hands the
// program the press it last had from the server once more per repeat,
// marked as a repeat, through the application's event path to the focused
// widget, where the server's repeat would go.
class LastPress final : public QObject {
 public:
  bool eventFilter(QObject* receiver, QEvent* event) override {
    if (event->type() == kKeyPress && receiver->isWidgetType()) {
      const auto* key = static_cast<const QKeyEvent*>(event);
      if (!key->isAutoRepeat()) {
        press_.emplace(kKeyPress, key->key(), key->modifiers(), key->nativeScanCode(),
                       key->nativeVirtualKey(), key->nativeModifiers(), key->text(), true);
      }
    }
    return false;
  }
  void Repeat() {
    if (!press_) return;
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) target = QApplication::activeWindow();
    if (target == nullptr) return;
    QKeyEvent repeat(press_->type(), press_->key(), press_->modifiers(), press_->nativeScanCode(),
                     press_->nativeVirtualKey(), press_->nativeModifiers(), press_->text(), true);
    QApplication::sendEvent(target, &repeat);
  }
  void Forget() { press_.reset(); }

 private:
  std::optional<QKeyEvent> press_;
};
LastPress* g_last_press = nullptr;

void HoldDown(const sc::Stroke& stroke, int repeats) {
  if (sc::IsKeypad(stroke.key)) SetNumLock(stroke.numlock);
  Modifiers(stroke.modifiers, true);
  const KeyCode code = CodeOf(KeySymOf(stroke.key));
  g_last_press->Forget();
  KeyEvent(code, true);
  if (repeats > 0) Settle();  // the press itself handled, and so known
  for (int i = 0; i < repeats; ++i) {
    Sleep(i == 0 ? 500 : 33);
    g_last_press->Repeat();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

void Release(const sc::Stroke& stroke) {
  KeyEvent(CodeOf(KeySymOf(stroke.key)), false);
  Modifiers(stroke.modifiers, false);
  Settle();
  if (sc::IsKeypad(stroke.key)) SetNumLock(true);
}

// The keycode that types a character no key of the map types: a keycode the
// map leaves empty, given that character once and kept so. (Every change of
// the map makes the server hand all clients a new one, while key events are
// on their way; changing it once per character keeps that out of the runs.)
KeyCode CodeFor(KeySym sym) {
  static std::map<KeySym, KeyCode> given;
  if (const auto found = given.find(sym); found != given.end()) return found->second;
  int min = 0, max = 0, per = 0;
  XDisplayKeycodes(g_x, &min, &max);
  KeySym* map = XGetKeyboardMapping(g_x, static_cast<KeyCode>(min), max - min + 1, &per);
  KeyCode spare = 0;
  for (int code = max; code >= min && spare == 0; --code) {
    bool empty = true;
    for (int i = 0; i < per; ++i) empty &= map[(code - min) * per + i] == NoSymbol;
    if (empty) spare = static_cast<KeyCode>(code);
  }
  XFree(map);
  KeySym syms[2] = {sym, sym};
  XChangeKeyboardMapping(g_x, spare, 2, syms, 1);
  Settle();
  given[sym] = spare;
  return spare;
}

void TypeChar(char32_t c) {
  const KeySym sym = c < 0x100 ? static_cast<KeySym>(c) : 0x01000000 + static_cast<KeySym>(c);
  KeyCode code = c >= 0x20 && c < 0x7F ? CodeOf(sym) : CodeFor(sym);
  const bool shifted = XkbKeycodeToKeysym(g_x, code, 0, 0) != sym;
  if (shifted) KeyEvent(CodeOf(XK_Shift_L), true);
  KeyEvent(code, true);
  KeyEvent(code, false);
  if (shifted) KeyEvent(CodeOf(XK_Shift_L), false);
}

// ---------------------------------------------------------------- mouse

QPoint Target(const sc::Step& step) {
  QWidget* widget = g_window->Widget(step.control);
  if (step.strip == sc::Strip::Neither) {
    const quvenda::Field* field = g_window->FieldWidget(step.control);
    const QPoint local = field != nullptr ? field->TextLine().center() : widget->rect().center();
    return widget->mapToGlobal(local);
  }
  const QRect line = g_window->FieldWidget(step.control)->TextLine();
  const QPoint local(line.center().x(), step.strip == sc::Strip::Upper ? line.top() - 1 : line.bottom() + 1);
  return widget->mapToGlobal(local);
}

void MoveTo(QPoint screen) {
  XTestFakeMotionEvent(g_x, DefaultScreen(g_x), screen.x(), screen.y(), CurrentTime);
}
void Button(bool down) { XTestFakeButtonEvent(g_x, 1, down ? True : False, CurrentTime); }

// Two clicks of two steps must not make a double-click, however fast the
// steps follow each other (or the programs of two scenarios). The server
// stamps a press when it takes it, which on a loaded machine can be well
// after the step began: the wait counts from when the step with the last
// press had been handled, and so from after its stamp.
QElapsedTimer g_since_press;
void WaitOutDoubleClick() {
  if (g_since_press.isValid()) {
    const qint64 wait = QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50 - g_since_press.elapsed();
    if (wait > 0) Sleep(static_cast<int>(wait));
  }
}

// What a window manager sends for Alt+F4, the close button and the system
// menu's Close alike.
void DeleteWindow() {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(g_window->winId());
  event.xclient.message_type = XInternAtom(g_x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(g_x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(g_x, event.xclient.window, False, NoEventMask, &event);
}

// ---------------------------------------------------------------- state

constexpr Control kFields[] = {Control::TopUp, Control::Bonus, Control::Rate, Control::Result};

std::u32string TextOf(Control field) {
  return sc::FromUtf8(g_window->FieldWidget(field)->text().toStdString());
}

std::optional<Control> Focus() { return g_window->FocusedControl(); }

std::string Describe() {
  std::string out;
  for (Control field : kFields) {
    out += std::string(sc::ControlName(field)) + " " + sc::Quote(TextOf(field)) + " ";
  }
  const auto focus = Focus();
  return out + "focus " + std::string(focus ? sc::ControlName(*focus) : "none");
}

bool WindowGone() { return g_window == nullptr || !g_window->isVisible(); }

// ---------------------------------------------------------------- steps

bool RunStep(const sc::Step& step) {
  const std::string where = "line " + std::to_string(step.line) + ": " + sc::Format(step);
  g_unsettled = false;
  switch (step.kind) {
    case sc::StepKind::Type:
    case sc::StepKind::Key:
    case sc::StepKind::Down:
    case sc::StepKind::Up:
    case sc::StepKind::Hold:
      sc::PlayKeyboardStep(step, TypeChar, HoldDown, Release);
      break;
    case sc::StepKind::Click:
    case sc::StepKind::DoubleClick:
    case sc::StepKind::Press:
      WaitOutDoubleClick();
      MoveTo(Target(step));  // the server takes the move before the press
      Button(true);
      g_button_held = step.kind == sc::StepKind::Press;
      if (step.kind != sc::StepKind::Press) Button(false);
      if (step.kind == sc::StepKind::DoubleClick) {
        Button(true);
        Button(false);
      }
      break;
    case sc::StepKind::Release:
      Button(false);
      g_button_held = false;
      break;
    case sc::StepKind::Paste:
    case sc::StepKind::Clipboard: {
      const std::string utf8 = sc::ToUtf8(step.text);
      QGuiApplication::clipboard()->setText(QString::fromUtf8(utf8.data(), static_cast<quvenda::TextSize>(utf8.size())));
      if (step.kind == sc::StepKind::Paste) {
        const sc::Stroke paste{sc::Key::V, sc::kCtrl, true};
        HoldDown(paste, 0);
        Release(paste);
      }
      break;
    }
    case sc::StepKind::Deactivate:
      if (!g_other) {
        g_other = std::make_unique<QWidget>();
        g_other->setWindowTitle(QStringLiteral("another application"));
        g_other->setGeometry(10, 10, 300, 200);
      }
      g_other->show();
      g_other->activateWindow();
      Check(WaitFor([] { return g_other->isActiveWindow(); }), where + ": another window is activated");
      break;
    case sc::StepKind::Activate:
      g_window->activateWindow();
      Check(WaitFor([] { return g_window->isActiveWindow(); }), where + ": the calculator is active again");
      g_other.reset();
      break;
    case sc::StepKind::Close:
      if (step.route == sc::CloseRoute::Esc) {
        const sc::Stroke esc{sc::Key::Esc, 0, true};
        HoldDown(esc, 0);
        Release(esc);
      } else {
        DeleteWindow();
      }
      WaitFor(WindowGone, 3000);
      break;
    case sc::StepKind::ExpectTexts: {
      const auto matches = [&] {
        for (const auto& [field, text] : step.texts) {
          if (TextOf(field) != text) return false;
        }
        return true;
      };
      const bool ok = WaitFor(matches);
      Check(ok, where + (ok ? "" : " (shows " + Describe() + ")"));
      break;
    }
    case sc::StepKind::ExpectFocus: {
      const bool ok = WaitFor([&] { return Focus() == step.focus; });
      Check(ok, where + (ok ? "" : " (shows " + Describe() + ")"));
      break;
    }
    case sc::StepKind::ExpectCaret: {
      const QLineEdit* field = g_window->FieldWidget(step.control);
      const bool ok = WaitFor([&] { return field->cursorPosition() == step.number && !field->hasSelectedText(); });
      Check(ok, where + (ok ? "" : " (caret " + std::to_string(field->cursorPosition()) +
                                      (field->hasSelectedText() ? ", text selected)" : ")")));
      break;
    }
    case sc::StepKind::ExpectExit:
      break;  // once the event loop has ended
  }
  Settle();
  if (step.kind == sc::StepKind::Click || step.kind == sc::StepKind::DoubleClick ||
      step.kind == sc::StepKind::Press) {
    g_since_press.start();
  }
  const bool unsettled = g_unsettled && !step.IsExpectation() && !WindowGone();
  if (unsettled) {
    Check(false, where + ": the program has not handled the input after " +
                     std::to_string(kSettleMs / 1000) + " s");
  }
  if (g_trace && !step.IsExpectation()) {
    Log("step " + std::to_string(step.line) + ": " + sc::Format(step));
    if (WindowGone()) return false;
    // A state read before the program is done would be a guess: none is
    // written, and the comparison counts the sequence as failed.
    Log(unsettled ? std::string("state unsettled") : "state " + Describe());
  }
  return !WindowGone();
}

std::unique_ptr<MainWindow> Build() {
  auto window = std::make_unique<MainWindow>();
  g_window = window.get();
  return window;
}

void RunScenario(const sc::Scenario& scenario) {
  g_scenario = scenario.file + ":" + std::to_string(scenario.line) + " " + scenario.title;
  if (g_trace) Log("scenario " + scenario.title);
  SetNumLock(true);
  std::size_t next = 0;
  bool started = false;
  bool closed_by_step = false;
  QTimer::singleShot(0, [&] {
    // Installed after the program's own filter, so it sees every press first.
    LastPress last_press;
    g_last_press = &last_press;
    qApp->installEventFilter(&last_press);
    g_window->activateWindow();
    started = Check(WaitFor([] { return g_window->isActiveWindow() && Focus() == Control::TopUp; }, 60000),
                    "the focus is in 编辑框1 after start-up");
    if (started) {
      for (; next < scenario.steps.size(); ++next) {
        if (scenario.steps[next].kind == sc::StepKind::ExpectExit) break;
        if (!RunStep(scenario.steps[next])) {
          closed_by_step = true;
          ++next;
          break;
        }
      }
    }
    g_other.reset();
    // Let go of whatever a scenario left pressed, then end the program.
    Button(false);
    g_button_held = false;
    for (KeySym sym : {KeySym{XK_space}, KeySym{XK_Return}, KeySym{XK_Control_L}, KeySym{XK_Shift_L}, KeySym{XK_Alt_L}}) {
      KeyEvent(CodeOf(sym), false);
    }
    Settle();
    qApp->removeEventFilter(&last_press);
    g_last_press = nullptr;
    if (!WindowGone()) g_window->close();
  });
  const int code = quvenda::RunQuvenda(*qApp, &Build);
  g_window = nullptr;
  if (!started) return;
  if (g_trace && closed_by_step) Log("state exit " + std::to_string(code));
  for (; next < scenario.steps.size(); ++next) {
    const sc::Step& step = scenario.steps[next];
    const std::string where = "line " + std::to_string(step.line) + ": " + sc::Format(step);
    if (step.kind == sc::StepKind::ExpectExit) {
      Check(code == step.number, where + " (got " + std::to_string(code) + ")");
    } else {
      Check(false, where + ": the window is gone");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int first = 1;
  if (argc > 1 && std::string(argv[1]) == "--trace") {
    g_trace = true;
    first = 2;
  }
  g_x = XOpenDisplay(nullptr);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (g_x == nullptr || !XTestQueryExtension(g_x, &event_base, &error_base, &major, &minor)) {
    std::fprintf(stderr, "scenario_runner: an X display with XTEST is needed\n");
    return 2;
  }
  // The server's own repeat would come at times of its own: off for a minute,
  // so that only the runner's come (see HoldDown).
  XkbSetAutoRepeatRate(g_x, XkbUseCoreKbd, 60000, 1000);
  g_marker.atom = XInternAtom(g_x, "QUVENDA_RUNNER_SETTLED", False);
  app.installNativeEventFilter(&g_marker);

  int scenarios = 0;
  for (int i = first; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const sc::Parsed parsed = sc::Parse(text.str(), argv[i]);
    g_scenario = argv[i];
    Check(!parsed.scenarios.empty(), "the file holds scenarios");
    for (const sc::ParseError& error : parsed.errors) Check(false, error.Describe());
    for (const sc::Scenario& scenario : parsed.scenarios) {
      ++scenarios;
      RunScenario(scenario);
    }
  }
  Log("SCENARIOS " + std::to_string(scenarios));
  Log("RESULT " + std::to_string(g_passed) + " " + std::to_string(g_failed));
  XCloseDisplay(g_x);
  return g_failed == 0 ? 0 : 1;
}
