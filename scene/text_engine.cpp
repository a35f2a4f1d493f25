/*
 * Turns font points into pixel heights with integer arithmetic.
 */
#include "scene/text_engine.h"

namespace powapon {

// Adding half of 72 before the truncating division rounds to nearest: 10 points at 96 give 996 /
// 72 = 13.
int PointsToPixels(int points, int pixelsPerInch) { return (points * pixelsPerInch + 36) / 72; }

}  // namespace powapon
