/*
 * Checks PlatformToUse against pairs of a user's platform choice and an X display name, one table
 * row per test. A platform list is expected only where the choice is null or empty and the display
 * name is not empty; in the other rows the result must hold no value.
 */
#include "desktop/platform_choice.h"

#include <gtest/gtest.h>

namespace powapon::testing {
namespace {

struct PlatformCase {
  const char* name;
  const char* userChoice;
  const char* display;
  // std::nullopt means that no platform is to be named. It differs from an empty string, which
  // would compare as a value.
  std::optional<std::string> expected;
};

void PrintTo(const PlatformCase& c, std::ostream* out) { *out << c.name; }

class Platform : public ::testing::TestWithParam<PlatformCase> {};

TEST_P(Platform, IsXWhereThereIsADisplayAndTheUsersChoiceStands) {
  EXPECT_EQ(PlatformToUse(GetParam().userChoice, GetParam().display), GetParam().expected);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Environments, Platform,
                         ::testing::Values(PlatformCase{"XDisplay", nullptr, ":0", "xcb;wayland"},
                                           PlatformCase{"EmptyChoiceIsNoChoice", "", ":0", "xcb;wayland"},
                                           PlatformCase{"UsersChoiceOnX", "wayland", ":0", std::nullopt},
                                           PlatformCase{"UsersChoiceWithoutX", "offscreen", nullptr, std::nullopt},
                                           // Qt picks Wayland itself, without a warning about a missing X display.
                                           PlatformCase{"NoXDisplay", nullptr, nullptr, std::nullopt},
                                           PlatformCase{"EmptyXDisplay", nullptr, "", std::nullopt}),
                         [](const ::testing::TestParamInfo<PlatformCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace powapon::testing
