#include "scene/shake.h"

namespace powapon {

TRect ShakeSource(RandomSource& random) {
  TRect source;
  if (random.Random(2) == 0) {
    // Middle zoom: never mirrored, never empty.
    source.Bottom = 170 - random.Random(12);
    source.Right = 200 - random.Random(20);
    source.Top = 30 + random.Random(12);
    source.Left = 50 + random.Random(20);
  } else {
    // Wide: Right may fall left of Left and Bottom above Top.
    source.Bottom = random.Random(200);
    source.Right = random.Random(250);
    source.Top = random.Random(90);
    source.Left = random.Random(120);
  }
  return source;
}

}  // namespace powapon
