#pragma once

namespace powapon {

// Advances a timer's tick counter (FrameTick, TitleTick): 1, 2, ..., 99, 0, 1, ...
inline void AdvanceTick(int& tick) {
  ++tick;
  if (tick > 99) tick = 0;
}

}  // namespace powapon
