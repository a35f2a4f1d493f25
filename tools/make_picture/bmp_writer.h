#pragma once

#include <cstdint>
#include <vector>

#include "tools/make_picture/pixel_map.h"

namespace powapon::make_picture {

// The picture as a Windows bitmap file: "BM" file header, BITMAPINFOHEADER, 24 bits per pixel,
// uncompressed, rows from the bottom up, each padded to a multiple of four bytes. A bitmap has no
// transparency: throws SourceError when the map has any.
std::vector<std::uint8_t> EncodeBmp(const PixelMap& map);

}  // namespace powapon::make_picture
