#pragma once

#include <chrono>

namespace powapon {

// A component's place in the window's client area, x to the right and y downwards.
struct FormRect {
  int Left;
  int Top;
  int Width;
  int Height;
};

struct FormFont {
  int PixelSize;
  bool Bold;
  bool Italic;
};

// Where the window opens: the top-left corner of its frame on the screen.
inline constexpr int kFormLeft = 277;
inline constexpr int kFormTop = 128;
inline constexpr int kClientWidth = 251;
inline constexpr int kClientHeight = 239;

inline constexpr FormRect kStageRect{0, 0, 250, 200};
inline constexpr FormRect kButtonRect{0, 200, 249, 37};
// The button's own font, in IPA P Gothic.
inline constexpr FormFont kButtonFont{13, true, true};

// Timer1 draws the frames, Timer2 the shake and Timer3 the title loop.
inline constexpr std::chrono::milliseconds kTimer1Interval{150};
inline constexpr std::chrono::milliseconds kTimer2Interval{5};
inline constexpr std::chrono::milliseconds kTimer3Interval{300};

}  // namespace powapon
