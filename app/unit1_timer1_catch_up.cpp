#include "app/unit1_timer1_catch_up.h"

namespace powapon {

Timer1CatchUp CatchUpTimer1(int FrameTick, std::chrono::nanoseconds sinceTimersStarted) {
  const auto ticks = sinceTimersStarted / kTimer1Interval;
  // The counter runs 1, 2, ..., 99, 0, 1, ...: a hundred ticks bring it back where it was.
  const int tick = int((FrameTick + ticks % 100) % 100);
  const auto nextTick = (ticks + 1) * kTimer1Interval;
  return {tick, std::chrono::ceil<std::chrono::milliseconds>(nextTick - sinceTimersStarted)};
}

}  // namespace powapon
