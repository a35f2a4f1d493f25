/*
 * PlatformToUse decides from its arguments alone; ChoosePlatform feeds it the environment and
 * writes back only when there is a list to set.
 */
#include "desktop/platform_choice.h"

#include <cstdlib>

namespace powapon {

namespace {
bool Set(const char* variable) { return variable && *variable; }
}  // namespace

std::optional<std::string> PlatformToUse(const char* userChoice, const char* display) {
  // An empty userChoice with display ":0" passes this test and yields the list.
  if (Set(userChoice) || !Set(display)) return std::nullopt;
  return "xcb;wayland";
}

void ChoosePlatform() {
  if (const auto platform = PlatformToUse(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY")))
    ::setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
}

}  // namespace powapon
