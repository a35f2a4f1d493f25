#pragma once

#include <optional>
#include <string>

namespace powapon {

// The platform Qt is to use, given the user's own choice (QT_QPA_PLATFORM) and the X display
// (DISPLAY), either of them null or empty when unset: nothing when Qt's own choice stands, else
// the list of platforms to try. The user's choice always stands. Where an X display is set the
// program runs on X, which on a Wayland desktop is its XWayland, and on Wayland should that fail:
// Qt alone would pick Wayland, where the compositor places the window as it likes and Qt draws a
// frame of its own, with buttons the window must not have. Without an X display, Qt's own choice
// is Wayland wherever there is one.
std::optional<std::string> PlatformToUse(const char* userChoice, const char* display);

// Sets QT_QPA_PLATFORM as PlatformToUse says. Call before the application object is built.
void ChoosePlatform();

}  // namespace powapon
