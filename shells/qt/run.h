#pragma once
// The program from start-up to exit code, shared by main() and the tests.

#include <memory>

class QApplication;

namespace quvenda {

class MainWindow;

// Held while the QApplication is being constructed. Where Qt can show no
// window at all (no display named, or the named one cannot be reached), it
// would abort with advice about reinstalling; instead the process ends with
// -1 and one line on standard error that names the display. Qt's own
// messages from the construction are passed on afterwards when it succeeds.
class NoDisplayGuard {
 public:
  NoDisplayGuard();
  ~NoDisplayGuard();
  NoDisplayGuard(const NoDisplayGuard&) = delete;
  NoDisplayGuard& operator=(const NoDisplayGuard&) = delete;
};

// Builds the program's main window.
std::unique_ptr<MainWindow> BuildMainWindow();

// Builds the main window with `build`, shows it, runs the event loop until
// the window is closed and returns 0. When the window cannot be built or
// shown, shows an error box without a parent and returns -1. Tests pass a
// `build` that fails.
int RunQuvenda(QApplication& app, std::unique_ptr<MainWindow> (*build)() = &BuildMainWindow);

}  // namespace quvenda
