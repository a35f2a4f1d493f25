/*
 * Looks a step up in the ranges of kStepTable; a step outside them gives nullptr and no shake.
 */
#include "scene/step_table.h"

namespace powapon {

const StepRow* FindStepRow(int step) {
  for (const StepRow& row : kStepTable) {
    if (step >= row.First && step <= row.Last) return &row;
  }
  return nullptr;
}

bool IsShakeStep(int step) {
  const StepRow* row = FindStepRow(step);
  // Step 10 opens its row and shakes; step 11 has the same row but does not.
  return row != nullptr && row->First == step;
}

}  // namespace powapon
