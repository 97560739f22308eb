// 10,000 keystrokes (press and release, digits) entering at the window, as
// the platform delivers them: into 编辑框1 of the real window, through the
// application's event filter, the entry layer and the character filter; and
// into a bare QLineEdit, laid out alike, in a bare window. Both fields are emptied every 100
// keystrokes so the text stays the length an operator types. Run under
// QT_QPA_PLATFORM=offscreen (set here unless given) to time the program,
// not an X server.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "shells/qt/main_window.h"

namespace {

constexpr int kKeystrokes = 10000;
constexpr int kRounds = 11;

double TypeInto(QWindow* window, const std::function<void()>& empty) {
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < kKeystrokes; ++i) {
    if (i % 100 == 0) empty();
    QTest::keyClick(window, static_cast<char>('0' + i % 10));
  }
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  // Each side runs with only its own window alive, so the baseline does not
  // pass through the real window's application-wide filter.
  std::vector<double> ours, plain;
  for (int round = 0; round < kRounds; ++round) {
    {
      quvenda::MainWindow window;
      window.ShowCentred();
      if (!QTest::qWaitForWindowActive(&window)) return 1;
      window.GiveFocus(quvenda::Control::TopUp);
      ours.push_back(TypeInto(window.windowHandle(),
                              [&] { window.WriteContent(quvenda::Control::TopUp, ""); }));
      if (window.ReadContent(quvenda::Control::TopUp) != "0123456789" "0123456789" "0123456789"
                                                          "0123456789" "0123456789" "0123456789"
                                                          "0123456789" "0123456789" "0123456789"
                                                          "0123456789") {
        std::fprintf(stderr, "the keystrokes did not arrive in 编辑框1\n");
        return 1;
      }
    }
    {
      QWidget bare;
      auto* line = new QLineEdit(&bare);
      // Laid out like 编辑框1 (right-aligned, no style frame), so the two
      // differ only by what the program adds to a keystroke.
      line->setFrame(false);
      line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      line->setGeometry(96, 30, 40, 20);
      bare.setFixedSize(380, 250);
      bare.show();
      if (!QTest::qWaitForWindowActive(&bare)) return 1;
      line->setFocus();
      plain.push_back(TypeInto(bare.windowHandle(), [&] { line->clear(); }));
      if (line->text().size() != 100) {
        std::fprintf(stderr, "the keystrokes did not arrive in the bare QLineEdit\n");
        return 1;
      }
    }
  }
  const double a = Median(ours), b = Median(plain);
  std::printf("keystrokes per run          %d (median of %d runs)\n", kKeystrokes, kRounds);
  std::printf("quvenda 编辑框1              %8.1f ms  (%.2f us a keystroke)\n", a, a * 1000 / kKeystrokes);
  std::printf("bare QLineEdit              %8.1f ms  (%.2f us a keystroke)\n", b, b * 1000 / kKeystrokes);
  std::printf("ratio                       %8.3f\n", a / b);
  return 0;
}
