#pragma once
// The few places where Qt 5.15 and Qt 6 spell the same thing differently. The
// rest of the shell, its tests and its benchmarks are written once, against
// what both versions have, and call these where they differ.

#include <QMouseEvent>
#include <QPointF>
#include <QString>
#include <QtGlobal>

namespace quvenda {

// A QString's length and positions: qsizetype in Qt 6, int in Qt 5.
using TextSize = decltype(QString().size());

// Where a mouse event happened, in the receiving widget's coordinates.
inline QPointF MousePosition(const QMouseEvent* event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
  return event->position();
#else
  return event->localPos();
#endif
}

// Before the QApplication, what Qt 6 does by itself and Qt 5 must be told,
// each only where the environment leaves it open:
// - the X11 platform loads its OpenGL integration (and with it the whole
//   Mesa driver, some 50 MB) only when a window asks for OpenGL, which none
//   here does (QT_XCB_GL_INTEGRATION);
// - in a Wayland session with no X display, the wayland platform, where
//   Qt 5 would try X11 and abort (QT_QPA_PLATFORM).
void SetPlatformDefaults();

// After the event loop, before the QApplication is destroyed: on Wayland,
// ends the process at once with `exit_code`. Qt 6.4's wayland platform can
// deadlock while it closes its connection, its main thread waiting for its
// event thread and that one waiting inside wl_display_read_events, which
// would leave a process without a window running for ever. By then the window
// is gone and nothing is left to write. Returns elsewhere. Built against Qt
// 6.9 or newer it always returns: no Qt it has run on (5.15, 6.4, 6.8) is
// known to be free of the fault, a newer one must show it again first.
void EndProcessOnWayland(int exit_code);

// The application's own Xlib connection (a Display*), or nullptr when the
// program does not run on an X server.
void* X11Display();

}  // namespace quvenda
