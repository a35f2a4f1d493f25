#pragma once

#include <optional>

namespace powapon {

// How many slots take turns on the stage at step: 3 where the step's row loads bak3, 2 at every
// other step from 1 to 199, and 0 (no frame) at step 0 and from 200 on.
int SlotsTakingTurns(int step);

// The slot a frame-animator tick copies (0 for bak1, 1 for bak2, 2 for bak3), chosen by the tick's
// FrameTick: two slots alternate by even and odd, three go round by FrameTick modulo 3. Nothing
// at steps without a frame.
std::optional<int> FrameSlot(int step, int FrameTick);

}  // namespace powapon
