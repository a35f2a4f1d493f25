#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "scene/bitmap.h"

namespace powapon::testing {

struct BmpOptions {
  int bitsPerPixel = 24;  // 8 (palette of the colours used), 24 or 32
  bool topDown = false;
  std::uint8_t alpha = 0xFF;  // the fourth byte of 32-bit pixels
};

// The bytes of an uncompressed Windows bitmap of the given pixels.
std::vector<std::uint8_t> MakeBmp(const Bitmap& pixels, BmpOptions options = {});
// A width x height bitmap of one colour.
std::vector<std::uint8_t> SolidBmp(TColor colour, int width = 50, int height = 40);

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace powapon::testing
