#pragma once
// The program from start-up to exit code, shared by main() and the tests.

class QApplication;

namespace quvenda {

// Builds and shows the main window, runs the event loop until the window is
// closed and returns 0. When the window cannot be built or shown, shows an
// error box without a parent and returns -1.
int RunQuvenda(QApplication& app);

}  // namespace quvenda
