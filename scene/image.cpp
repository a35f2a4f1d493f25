/*
 * Holds an image's picture, made white when the canvas is first used without one, and passes
 * changes on to OnChange.
 */
#include "scene/image.h"

#include <utility>

namespace powapon {

TCanvas& TImage::Canvas() {
  // Called for its effect: the bitmap exists before the caller draws.
  CanvasBitmap();
  return canvas_;
}

Bitmap& TImage::CanvasBitmap() {
  if (!picture_) picture_.emplace(width_, height_, clWhite);
  return *picture_;
}

void TImage::SetPicture(Bitmap picture) {
  picture_ = std::move(picture);
  Changed();
}

void TImage::Changed() const {
  if (OnChange) OnChange();
}

}  // namespace powapon
