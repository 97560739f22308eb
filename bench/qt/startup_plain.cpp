// The plainest Qt Widgets program with the same eleven widgets in the same
// places (stock QLineEdit, QLabel, QPushButton; no filter, no entry layer, no
// GBK), ending after its first paint: the baseline for start-up time and
// memory.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "app/controls.h"
#include "bench/qt/quit_after_paint.h"
#include "shells/qt/qt_compat.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Quvenda1.01"));
  window.setFixedSize(quvenda::kMainWindow.width, quvenda::kMainWindow.height);
  for (const quvenda::ControlSettings& settings : quvenda::kControls) {
    const QString text =
        QString::fromUtf8(settings.text.data(), static_cast<quvenda::TextSize>(settings.text.size()));
    QWidget* w = nullptr;
    switch (settings.kind) {
      case quvenda::ControlKind::Field: w = new QLineEdit(&window); break;
      case quvenda::ControlKind::Label: w = new QLabel(text, &window); break;
      case quvenda::ControlKind::Button: w = new QPushButton(text, &window); break;
    }
    w->setGeometry(settings.left, settings.top, settings.width, settings.height);
  }
  QuitAfterFirstPaint quit(&window);
  window.show();
  return app.exec();
}
