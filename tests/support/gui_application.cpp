/*
 * Keeps argc and argv static because QApplication refers to them for its whole life.
 */
#include "support/gui_application.h"

#include <QApplication>

namespace powapon::test {

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "powapon-tests";
  static char* argv[] = {name, nullptr};
  static QApplication application(argc, argv);
}

}  // namespace powapon::test
