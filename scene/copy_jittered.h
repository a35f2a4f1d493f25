#pragma once

#include "scene/image.h"
#include "scene/random.h"

namespace powapon {

// Draws the slot's 50x40 picture over the whole 250x200 stage, magnified about five times with
// 0 to 6 pixels of random overhang on each side. The jitter is drawn in the order d, b, a, c.
void CopyJittered(TImage& stage, TImage& slot, RandomSource& random);

}  // namespace powapon
