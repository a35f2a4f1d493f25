#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/make_picture/pixel_map.h"

namespace powapon::make_picture {

// How the pixels are laid out in the file.
struct BmpLayout {
  int BitsPerPixel = 24;  // 8 (a colour table of the colours used, at most 256), 24 or 32
  bool TopDown = false;
  std::uint8_t Alpha = 0xFF;  // the fourth byte of each 32-bit pixel
};

// Opaque pixels as a Windows bitmap file: "BM" file header, BITMAPINFOHEADER, uncompressed, each
// row padded to a multiple of four bytes. The pixels are 0xAARRGGBB, row by row from the top.
std::vector<std::uint8_t> EncodeBmp(int width, int height, std::span<const Argb> pixels, BmpLayout layout = {});

// The picture as a 24-bit bitmap, rows from the bottom up. A bitmap has no transparency: throws
// SourceError when the map has any.
std::vector<std::uint8_t> EncodeBmp(const PixelMap& map);

}  // namespace powapon::make_picture
