#pragma once

#include <cstdint>

namespace powapon {

// The Motif window manager hints (_MOTIF_WM_HINTS): five 32-bit words that tell a window manager
// which frame buttons to draw (decorations) and which actions to offer (functions).
struct MotifHints {
  std::uint32_t flags = 0;
  std::uint32_t functions = 0;
  std::uint32_t decorations = 0;
  std::uint32_t inputMode = 0;
  std::uint32_t status = 0;

  static constexpr std::uint32_t kFunctionsGiven = 1;  // in flags: the functions word counts
  static constexpr std::uint32_t kAllFunctions = 1;    // in functions: all but the ones listed
  static constexpr std::uint32_t kMinimise = 8;

  bool operator==(const MotifHints&) const = default;
};

// The same hints with the minimise action allowed and the buttons left as they are: the dialog
// frame shows no minimise button, but the window manager may still minimise the window, for
// example from its taskbar entry.
MotifHints WithMinimiseFunction(MotifHints hints);

}  // namespace powapon
