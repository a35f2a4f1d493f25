#pragma once

#include <cstdint>
#include <vector>

namespace powapon {

// Opaque colours as 0xFFRRGGBB, the layout of Qt's Format_RGB32 on this machine.
using TColor = std::uint32_t;
constexpr TColor Rgb(int r, int g, int b) {
  return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}
constexpr TColor clWhite = Rgb(255, 255, 255);
constexpr TColor clGray = Rgb(128, 128, 128);
constexpr TColor clBlack = Rgb(0, 0, 0);

// A picture's pixels, row by row from the top.
struct Bitmap {
  int Width = 0;
  int Height = 0;
  std::vector<TColor> Pixels;

  Bitmap() = default;
  Bitmap(int width, int height, TColor fill)
      : Width(width), Height(height), Pixels(std::size_t(width) * height, fill) {}

  TColor* Row(int y) { return Pixels.data() + std::size_t(y) * Width; }
  const TColor* Row(int y) const { return Pixels.data() + std::size_t(y) * Width; }
  TColor At(int x, int y) const { return Row(y)[x]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < Width && y < Height; }
};

}  // namespace powapon
