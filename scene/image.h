#pragma once

#include <functional>
#include <optional>

#include "scene/bitmap.h"
#include "scene/canvas.h"

namespace powapon {

// An image component: holds at most one picture and draws through its canvas. Using the canvas of
// an image without a picture first gives it a white bitmap of the component's own size.
class TImage {
 public:
  TImage(int width, int height) : width_(width), height_(height), canvas_(*this) {}
  TImage(const TImage&) = delete;
  TImage& operator=(const TImage&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }

  TCanvas& Canvas();
  // Gives the canvas its text engine without creating a bitmap.
  void SetTextEngine(TextEngine* engine) { canvas_.SetTextEngine(engine); }
  // The bitmap behind the canvas, created on demand.
  Bitmap& CanvasBitmap();
  bool HasPicture() const { return picture_.has_value(); }
  // The picture, or nullptr while the image has none.
  const Bitmap* Picture() const { return picture_ ? &*picture_ : nullptr; }
  // Replaces the picture, as a successful load does.
  void SetPicture(Bitmap picture);

  // Called after every change of the picture or drawing on the canvas: the image needs showing.
  std::function<void()> OnChange;
  void Changed() const;

 private:
  int width_;
  int height_;
  std::optional<Bitmap> picture_;
  TCanvas canvas_;
};

}  // namespace powapon
