#pragma once

#include <chrono>

#include "app/form_layout.h"

namespace powapon {

// Where a Timer1 that had ticked all along stands at a moment: FrameTick after every tick due by
// then, and the wait from then to its next tick.
struct Timer1CatchUp {
  int FrameTick;
  std::chrono::milliseconds UntilNextTick;
};

// Timer1 sleeps until the first press, since its ticks before it draw nothing and only count
// FrameTick. At the press, `sinceTimersStarted` after the timers started, this gives what the ticks
// on its 150 ms grid would have made of `FrameTick` (a tick due at the very moment of the press
// counts as handled before it), and the wait until the grid's next tick, rounded up to whole
// milliseconds so that the tick never comes early.
Timer1CatchUp CatchUpTimer1(int FrameTick, std::chrono::nanoseconds sinceTimersStarted);

}  // namespace powapon
