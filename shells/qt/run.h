#pragma once
// The program from start-up to exit code, shared by main() and the tests.

#include <memory>

class QApplication;

namespace quvenda {

class MainWindow;

// Builds the program's main window.
std::unique_ptr<MainWindow> BuildMainWindow();

// Builds the main window with `build`, shows it, runs the event loop until
// the window is closed and returns 0. When the window cannot be built or
// shown, shows an error box without a parent and returns -1. Tests pass a
// `build` that fails.
int RunQuvenda(QApplication& app, std::unique_ptr<MainWindow> (*build)() = &BuildMainWindow);

}  // namespace quvenda
