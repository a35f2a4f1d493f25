#pragma once

#include "scene/random.h"
#include "scene/rect.h"

namespace powapon {

// Counts a running shake on by one frame: 1..7 become 2..7 and then 0, so an arming with 1 gives
// seven frames.
inline void AdvanceShake(int& ShakeTick) {
  ++ShakeTick;
  if (ShakeTick > 7) ShakeTick = 0;
}

// The part of the stage a shake frame stretches over the whole stage. Random(2) picks either a
// zoom on the middle or a wide rectangle that may come out mirrored or empty; the rectangle's own
// random values are then drawn in the order Bottom, Right, Top, Left.
TRect ShakeSource(RandomSource& random);

}  // namespace powapon
