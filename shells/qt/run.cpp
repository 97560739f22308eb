#include "shells/qt/run.h"

#include <QApplication>
#include <QByteArray>
#include <QMessageBox>
#include <QString>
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

// Qt reports that no window system could be opened as a fatal message and
// then aborts; the process ends here first, with -1 and one line.
void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    const QByteArray names = NamedDisplays();
    if (names.isEmpty()) {
      std::fputs("quvenda: no display to show the window on (neither DISPLAY nor "
                 "WAYLAND_DISPLAY is set)\n",
                 stderr);
    } else {
      std::fprintf(stderr, "quvenda: cannot open the display %s, so no window can be shown\n",
                   names.constData());
    }
    std::fflush(stderr);
    std::_Exit(255);  // -1; nothing of the program exists yet that needs ending
  }
  const std::lock_guard<std::mutex> lock(held_mutex);
  held.push_back({type, context.file, context.function, context.category, context.line, text});
}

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
  return app.exec();
}

}  // namespace quvenda
