// A test main for tests that need a QApplication: link powapon_test_support and GTest::gtest
// (not gtest_main), and the tests run inside one application on the platform QT_QPA_PLATFORM names.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
