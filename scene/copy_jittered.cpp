/*
 * Stretches a slot's picture over the stage, its edges pushed outward at random.
 */
#include "scene/copy_jittered.h"

namespace powapon {

void CopyJittered(TImage& stage, TImage& slot, RandomSource& random) {
  const int d = random.Random(7);
  const int b = random.Random(7);
  const int a = random.Random(7);
  const int c = random.Random(7);
  // With all four at 6 the copy spans -6 to 256 across and -6 to 206 down.
  stage.Canvas().CopyRect({-a, -b, 250 + c, 200 + d}, slot.Canvas(), {0, 0, 50, 40});
}

}  // namespace powapon
