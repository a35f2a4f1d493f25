#include "desktop/motif_hints.h"

#include <gtest/gtest.h>

namespace powapon::testing {
namespace {

struct HintsCase {
  const char* name;
  MotifHints given;
  MotifHints expected;
};

void PrintTo(const HintsCase& c, std::ostream* out) { *out << c.name; }

class MinimiseFunction : public ::testing::TestWithParam<HintsCase> {};

// The window manager may minimise the window, and the frame's buttons stay as they were asked for.
TEST_P(MinimiseFunction, IsAllowedWithoutTouchingTheButtons) {
  EXPECT_EQ(WithMinimiseFunction(GetParam().given), GetParam().expected);
}

// Functions: 1 all but the listed, 2 resize, 4 move, 8 minimise, 16 maximise, 32 close.
// Decorations 0x1e: border, resize handles, title, menu; no minimise or maximise button.
INSTANTIATE_TEST_SUITE_P(Hints, MinimiseFunction,
                         ::testing::Values(
                             // What Qt writes for the dialog frame: close, move and resize, and no minimise.
                             HintsCase{"TheDialogFrame", {3, 0x26, 0x1e, 0, 0}, {3, 0x2e, 0x1e, 0, 0}},
                             HintsCase{"MinimiseAllowedAlready", {3, 0x2e, 0x1e, 0, 0}, {3, 0x2e, 0x1e, 0, 0}},
                             // Without the functions flag every action is allowed, whatever the functions word says.
                             HintsCase{"NoFunctionsGiven", {2, 0, 0x1e, 0, 0}, {2, 0, 0x1e, 0, 0}},
                             // With "all" set the list names what is taken away: minimise must leave the list.
                             HintsCase{"AllButMinimiseAndMaximise", {3, 0x19, 0x1e, 0, 0}, {3, 0x11, 0x1e, 0, 0}}),
                         [](const ::testing::TestParamInfo<HintsCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace powapon::testing
