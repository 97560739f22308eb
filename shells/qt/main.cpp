// The Linux program: no arguments of its own, exit code 0 after a normal
// close, -1 when the window could not be built or no display can be opened.

#include <QApplication>
#include <optional>

#include "shells/qt/qt_compat.h"
#include "shells/qt/run.h"

int main(int argc, char** argv) {
  quvenda::SetPlatformDefaults();
  std::optional<QApplication> app;
  {
    quvenda::NoDisplayGuard guard;
    app.emplace(argc, argv);  // takes only Qt's own options (-platform, ...)
  }
  // packaging/quvenda.desktop: a Wayland desktop matches the window to its
  // entry (name, icon) by this id, X11 ones by the WM class.
  QGuiApplication::setDesktopFileName(QStringLiteral("quvenda"));
  const int exit_code = quvenda::RunQuvenda(*app);
  quvenda::EndProcessOnWayland(exit_code);  // before Qt's own teardown
  return exit_code;
}
