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

// The application's own Xlib connection (a Display*), or nullptr when the
// program does not run on an X server.
void* X11Display();

}  // namespace quvenda
