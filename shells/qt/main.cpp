// The Linux program: no arguments of its own, exit code 0 after a normal
// close, -1 when the window could not be built or no display can be opened.

#include <QApplication>
#include <optional>

#include "shells/qt/run.h"

int main(int argc, char** argv) {
  std::optional<QApplication> app;
  {
    quvenda::NoDisplayGuard guard;
    app.emplace(argc, argv);  // takes only Qt's own options (-platform, ...)
  }
  return quvenda::RunQuvenda(*app);
}
