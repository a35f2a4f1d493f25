#pragma once

#include "scene/bitmap.h"
#include "scene/rect.h"

namespace powapon {

// The stretched copy: the pixels of S in src replace those of D in dest, fitted to D along each
// axis by repeating pixels (nearest neighbour, no smoothing). Along an axis where S and D have
// widths (or heights) of opposite sign the copy is mirrored; a zero extent draws nothing; what
// falls outside dest is clipped. Source pixels outside src read as white. src may be dest itself:
// the source is then read as it was before the copy.
void CopyRect(Bitmap& dest, const TRect& D, const Bitmap& src, const TRect& S);

}  // namespace powapon
