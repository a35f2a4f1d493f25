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

// Writes bytes to path, creating the file's folder if needed.
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// Writes pixels as an uncompressed 24-bit bitmap.
void WriteBmp(const std::filesystem::path& path, const Bitmap& pixels);
// Writes a 50x40 bitmap of one colour, the size of every picture slot's source.
void WriteSolidBmp(const std::filesystem::path& path, TColor colour);

}  // namespace powapon::testing
