#pragma once

namespace powapon::test {

// Creates the one QApplication of the test program on first call, for tests that need fonts or
// widgets. The platform comes from QT_QPA_PLATFORM (offscreen under ctest).
void EnsureApplication();

}  // namespace powapon::test
