// Runs the window's tests on Qt's offscreen platform, so they need no display and never show
// anything on one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QString>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Listing the tests (as the build does to register them) needs no application.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();

  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  // The forms under test close themselves; the next test still needs the application.
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
