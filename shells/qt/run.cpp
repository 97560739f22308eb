#include "shells/qt/run.h"

#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QString>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "shells/qt/main_window.h"
#include "shells/qt/widgets.h"

namespace quvenda {
namespace {

// What Qt says while the application is being constructed, held back until
// it is known whether a window can be shown at all.
struct HeldMessage {
  QtMsgType type;
  QByteArray file, function, category;
  int line;
  QString text;
};

std::mutex held_mutex;
std::vector<HeldMessage> held;
QtMessageHandler passed_on = nullptr;

// The displays named in the environment, as "DISPLAY" and "WAYLAND_DISPLAY" give them.
QByteArray NamedDisplays() {
  QByteArray names;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const QByteArray name = qgetenv(variable);
    if (name.isEmpty()) continue;
    if (!names.isEmpty()) names += " nor ";
    names += name;
  }
  return names;
}

// What Qt said of the display before giving up, if it named one: "could not
// connect to display", "Failed to create wl_display".
bool HeldMessagesNameADisplay() {
  const std::lock_guard<std::mutex> lock(held_mutex);
  for (const HeldMessage& m : held) {
    if (m.text.contains(QStringLiteral("display"), Qt::CaseInsensitive)) return true;
  }
  return false;
}

// The first thing Qt said, or the fatal message's first line: why the window
// system could not be started when no display is to blame (a platform plugin
// that is missing or cannot load).
QByteArray FirstReason(const QString& fatal) {
  const std::lock_guard<std::mutex> lock(held_mutex);
  const QString& first = held.empty() ? fatal : held.front().text;
  return first.section(QLatin1Char('\n'), 0, 0).toLocal8Bit();
}

// Qt reports that no window system could be opened as a fatal message and
// then aborts; the process ends here first, with -1 and one line.
void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    const QByteArray names = NamedDisplays();
    if (names.isEmpty()) {
      std::fputs("quvenda: no display to show the window on (neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set)\n",
                 stderr);
    } else if (HeldMessagesNameADisplay()) {
      std::fprintf(stderr, "quvenda: cannot open the display %s, so no window can be shown\n",
                   names.constData());
    } else {
      std::fprintf(stderr,
                   "quvenda: the window system cannot be started, so no window can be shown "
                   "(%s)\n",
                   FirstReason(text).constData());
    }
    std::fflush(stderr);
    std::_Exit(255);  // -1; nothing of the program exists yet that needs ending
  }
  const std::lock_guard<std::mutex> lock(held_mutex);
  held.push_back({type, context.file, context.function, context.category, context.line, text});
}

// A session manager ends desktop programs with SIGTERM at log-off; like the
// Windows program asked to end the session, the program agrees at once: the
// window closes the normal way and the process exits with 0. SIGINT and
// SIGHUP end it the same way. The handler only writes the signal's number to
// a pipe, whose reading end the event loop watches. A signal that was ignored
// when the program started (nohup, a background job) stays ignored.
class CloseOnSignals {
 public:
  explicit CloseOnSignals(QWidget& window) {
    if (pipe2(pipe_.data(), O_CLOEXEC | O_NONBLOCK) != 0) return;
    write_end = pipe_[1];
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, &window, [this, &window] {
      char drained[16];
      while (read(pipe_[0], drained, sizeof drained) > 0) {
      }
      window.close();
    });
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
      struct sigaction current {};
      sigaction(kSignals[i], nullptr, &current);
      if (current.sa_handler == SIG_IGN) continue;
      struct sigaction ours {};
      ours.sa_handler = &OnSignal;
      sigemptyset(&ours.sa_mask);
      ours.sa_flags = SA_RESTART;
      installed_[i] = sigaction(kSignals[i], &ours, &before_[i]) == 0;
    }
  }

  ~CloseOnSignals() {
    for (std::size_t i = 0; i < kSignals.size(); ++i)
      if (installed_[i]) sigaction(kSignals[i], &before_[i], nullptr);
    notifier_.reset();
    write_end = -1;
    for (int fd : pipe_)
      if (fd >= 0) close(fd);
  }

  CloseOnSignals(const CloseOnSignals&) = delete;
  CloseOnSignals& operator=(const CloseOnSignals&) = delete;

 private:
  static constexpr std::array<int, 3> kSignals{SIGTERM, SIGINT, SIGHUP};

  static void OnSignal(int signal) {
    const int saved = errno;  // only async-signal-safe calls in here
    const char byte = static_cast<char>(signal);
    if (write_end >= 0) {
      const ssize_t written = write(write_end, &byte, 1);  // a full pipe has the news already
      static_cast<void>(written);
    }
    errno = saved;
  }

  static inline volatile sig_atomic_t write_end = -1;
  std::array<int, 2> pipe_{-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
  std::array<struct sigaction, 3> before_{};
  std::array<bool, 3> installed_{};
};

}  // namespace

NoDisplayGuard::NoDisplayGuard() { passed_on = qInstallMessageHandler(&HoldOrEnd); }

NoDisplayGuard::~NoDisplayGuard() {
  qInstallMessageHandler(passed_on);
  std::vector<HeldMessage> messages;
  {
    const std::lock_guard<std::mutex> lock(held_mutex);
    messages.swap(held);
  }
  for (const HeldMessage& m : messages) {
    const QMessageLogContext context(m.file.isNull() ? nullptr : m.file.constData(), m.line,
                                     m.function.isNull() ? nullptr : m.function.constData(),
                                     m.category.isNull() ? nullptr : m.category.constData());
    passed_on(m.type, context, m.text);
  }
}

std::unique_ptr<MainWindow> BuildMainWindow() { return std::make_unique<MainWindow>(); }

int RunQuvenda(QApplication& app, std::unique_ptr<MainWindow> (*build)()) {
  // No floating-point operation may trap: overflow and 0 ÷ 0 must give
  // infinities and NaNs that the result field shows.
  std::fesetenv(FE_DFL_ENV);
  std::unique_ptr<MainWindow> window;
  try {
    window = build();
    window->ShowCentred();
  } catch (const std::exception&) {
    window.reset();  // no window of ours stays behind the box
    QMessageBox::critical(nullptr, FromUtf8(kMainWindow.title),
                          QStringLiteral("无法加载启动窗口。"));
    return -1;
  }
  const CloseOnSignals signals_close(*window);
  return app.exec();
}

}  // namespace quvenda
