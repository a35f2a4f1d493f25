/*
 * Picks a tick's slot from the number of slots in turn at the step: with three, tick 7 gives slot
 * 1.
 */
#include "scene/frame_table.h"

#include "scene/step_table.h"

namespace powapon {

int SlotsTakingTurns(int step) {
  const StepRow* row = FindStepRow(step);
  if (row == nullptr) return 0;
  return row->bak3.empty() ? 2 : 3;
}

std::optional<int> FrameSlot(int step, int FrameTick) {
  const int slots = SlotsTakingTurns(step);
  // Also keeps the remainder below from dividing by zero.
  if (slots == 0) return std::nullopt;
  return FrameTick % slots;
}

}  // namespace powapon
