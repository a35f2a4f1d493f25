#pragma once

#include <string_view>

#include "scene/canvas.h"
#include "scene/random.h"

namespace powapon {

// Where a caption w pixels wide starts across the 250-pixel stage: centred, then shifted by a
// jitter of 0 to 6 minus 3. The halving truncates toward zero, so a caption 251 pixels wide gives
// a centring term of 0 and one 253 pixels wide gives -1.
constexpr int CaptionLeft(int w, int jitter) { return (250 - w) / 2 - 3 + jitter; }

// Writes a caption near the bottom of the stage: gray 11-point text on white cells, centred with a
// random shift of -3 to +3 pixels across and 0 to 6 down. The style is set on the canvas first
// and stays set; the shift across is drawn before the one down.
void DrawCaption(TCanvas& canvas, std::string_view text, RandomSource& random);

}  // namespace powapon
