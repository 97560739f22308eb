// The Linux program: no arguments of its own, exit code 0 after a normal
// close, -1 when the window could not be built.

#include <QApplication>

#include "shells/qt/run.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // takes only Qt's own options (-platform, ...)
  return quvenda::RunQuvenda(app);
}
