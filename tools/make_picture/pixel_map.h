#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace powapon::make_picture {

// A colour as 0xAARRGGBB: opaque colours have alpha 0xFF; kTransparent lets the background through.
using Argb = std::uint32_t;
constexpr Argb kTransparent = 0;

// A picture read from its text source: one colour per pixel, row by row from the top.
struct PixelMap {
  int Width = 0;
  int Height = 0;
  std::vector<Argb> Pixels;
  // How many palette colours the pixels actually use, the transparent one included.
  int ColourCount = 0;
  bool HasTransparency = false;

  Argb At(int x, int y) const { return Pixels[std::size_t(y) * Width + x]; }
};

// A source that cannot be read as a picture; the message names the line.
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads a picture source:
//
//   # comment lines, anywhere before "pixels"
//   palette
//   P #FF7EB9 pink body
//   . #2B2D6E night sky
//   pixels
//   ....PP....
//   ...PPPP...
//
// Each palette line gives one character, its colour (#RRGGBB, or "none" for transparent) and a
// name. Every line after "pixels" is one row of the picture, a palette character per pixel; all
// rows have the same length.
PixelMap ParsePixelMap(std::string_view source);

}  // namespace powapon::make_picture
