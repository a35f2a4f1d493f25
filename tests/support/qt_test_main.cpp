// A test main for tests that need a QApplication: link powapon_test_support and GTest::gtest
// (not gtest_main), and the tests run inside one application on the platform QT_QPA_PLATFORM names.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // No display is needed unless one is asked for.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // A test closes many windows; none of them may end the application under the next test.
  QApplication::setQuitOnLastWindowClosed(false);
  return RUN_ALL_TESTS();
}
