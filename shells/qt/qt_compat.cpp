/*
 * Holds the version-dependent start-up and shutdown helpers: environment defaults set before the
 * QApplication exists, the immediate exit on Wayland after the event loop, and the Xlib display
 * lookup. Each branches at compile time on the Qt version built against.
 */
#include "shells/qt/qt_compat.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#include <QtGui/qguiapplication_platform.h>
#else
#include <QX11Info>
#endif

namespace quvenda {

void SetPlatformDefaults() {
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
  if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
      qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "wayland");
#endif
}

void EndProcessOnWayland([[maybe_unused]] int exit_code) {
  // The deadlock in Qt's wayland teardown, seen with Qt 6.4 (qt_compat.h);
  // delete this once Qt 6.8 has aged out.
#if QT_VERSION < QT_VERSION_CHECK(6, 9, 0)
  if (QGuiApplication::platformName() != QLatin1String("wayland")) return;
  // Flushes every C stream first, because _Exit skips the buffered output that exit would write.
  std::fflush(nullptr);
  std::_Exit(exit_code);
#endif
}

void* X11Display() {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
  // Before the application exists qGuiApp is null, so the result is then null too.
  const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 != nullptr ? x11->display() : nullptr;
#else
  return QX11Info::isPlatformX11() ? QX11Info::display() : nullptr;
#endif
}

}  // namespace quvenda
