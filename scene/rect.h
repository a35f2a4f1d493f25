#pragma once

namespace powapon {

// A signed rectangle in bitmap pixels: width Right - Left and height Bottom - Top may be
// negative (mirrored) or zero (empty). Right and Bottom lie just outside a positive one.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

}  // namespace powapon
