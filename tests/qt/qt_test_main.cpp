// GoogleTest with one QApplication for the whole run: widgets need it before
// the first test builds a window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
  // Qt 5's offscreen platform has no theme, falls back to a 12-point font
  // and counts 100 dots to the inch; the desktops' themes (and Qt 6's
  // offscreen platform) give 9 points at 96, 12 pixels, the size the control
  // table's boxes are made for.
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(12);
    QApplication::setFont(font);
  }
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
