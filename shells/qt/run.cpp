#include "shells/qt/run.h"

#include <QApplication>
#include <QMessageBox>
#include <cfenv>
#include <exception>
#include <memory>

#include "shells/qt/main_window.h"
#include "shells/qt/widgets.h"

namespace quvenda {

std::unique_ptr<MainWindow> BuildMainWindow() { return std::make_unique<MainWindow>(); }

int RunQuvenda(QApplication& app, std::unique_ptr<MainWindow> (*build)()) {
  // No floating-point operation may trap: overflow and 0 ÷ 0 must give
  // infinities and NaNs that the result field shows.
  std::fesetenv(FE_DFL_ENV);
  std::unique_ptr<MainWindow> window;
  try {
    window = build();
    window->ShowCentred();
  } catch (const std::exception&) {
    window.reset();  // no window of ours stays behind the box
    QMessageBox::critical(nullptr, FromUtf8(kMainWindow.title),
                          QStringLiteral("无法加载启动窗口。"));
    return -1;
  }
  return app.exec();
}

}  // namespace quvenda
