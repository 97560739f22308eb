// The CPU an idle program uses while the focus stays in a field holding a
// long pasted text: the real window's 编辑框1, or a bare QLineEdit laid out
// alike in a bare window. The text is pasted through the clipboard with
// Ctrl+V, as an operator would; then the program is left alone (the caret
// blinks) and the process's CPU time over that stretch is reported as a
// percentage of one core.
//
//   bench_qt_idle quvenda|plain CHARACTERS [IDLE_SECONDS]
//
// Meant for a real X server (Xvfb): see idle.sh.
#include <sys/resource.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "shells/qt/field.h"
#include "shells/qt/main_window.h"

namespace {

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void Idle(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3 || (std::strcmp(argv[1], "quvenda") != 0 && std::strcmp(argv[1], "plain") != 0)) {
    std::fprintf(stderr, "usage: bench_qt_idle quvenda|plain CHARACTERS [IDLE_SECONDS]\n");
    return 2;
  }
  const bool ours = std::strcmp(argv[1], "quvenda") == 0;
  const int length = std::atoi(argv[2]);
  const int idle_ms = argc > 3 ? std::atoi(argv[3]) * 1000 : 10000;

  std::unique_ptr<QWidget> window;
  QLineEdit* field = nullptr;
  if (ours) {
    auto main = std::make_unique<quvenda::MainWindow>();
    main->ShowCentred();
    field = main->FieldWidget(quvenda::Control::TopUp);
    window = std::move(main);
  } else {
    window = std::make_unique<QWidget>();
    field = new QLineEdit(window.get());
    field->setFrame(false);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setGeometry(96, 30, 40, 20);
    field->setMaxLength(std::numeric_limits<int>::max());
    window->setFixedSize(380, 250);
    window->show();
  }
  // Without a window manager nothing activates the window but itself.
  if (!QTest::qWaitForWindowExposed(window.get())) return 1;
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window.get())) {
    std::fprintf(stderr, "the window did not become active\n");
    return 1;
  }
  field->setFocus();

  QString text;
  text.reserve(length);
  for (int i = 0; i < length; ++i) text += QChar(static_cast<char16_t>(u'0' + i % 10));
  QGuiApplication::clipboard()->setText(text);
  QTest::keyClick(window->windowHandle(), Qt::Key_V, Qt::ControlModifier);
  if (field->text().size() != length || !field->hasFocus()) {
    std::fprintf(stderr, "the paste did not arrive in the focused field\n");
    return 1;
  }
  Idle(2000);  // the paste's own painting and layout are done

  QElapsedTimer wall;
  wall.start();
  const double cpu_before = CpuSeconds();
  Idle(idle_ms);
  const double cpu = CpuSeconds() - cpu_before;
  const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
  std::printf("%-8s %9d characters: %6.2f %% of a core (%.3f s CPU in %.1f s idle)\n", argv[1],
              length, 100.0 * cpu / seconds, cpu, seconds);
  return 0;
}
