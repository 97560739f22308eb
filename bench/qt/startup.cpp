// The real main window, built and shown exactly as the program does, ending
// after its first paint.
#include <QApplication>

#include "bench/qt/quit_after_paint.h"
#include "shells/qt/main_window.h"
#include "shells/qt/qt_compat.h"

int main(int argc, char** argv) {
  quvenda::SetPlatformDefaults();  // as the program's main() does
  QApplication app(argc, argv);
  quvenda::MainWindow window;
  QuitAfterFirstPaint quit(&window);
  window.ShowCentred();
  return app.exec();
}
