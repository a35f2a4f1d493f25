#include "desktop/motif_hints.h"

namespace powapon {

MotifHints WithMinimiseFunction(MotifHints hints) {
  // Without the functions word every action is allowed already.
  if (!(hints.flags & MotifHints::kFunctionsGiven)) return hints;
  if (hints.functions & MotifHints::kAllFunctions) {
    hints.functions &= ~MotifHints::kMinimise;
  } else {
    hints.functions |= MotifHints::kMinimise;
  }
  return hints;
}

}  // namespace powapon
