#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "scene/bitmap.h"
#include "tools/make_picture/bmp_writer.h"

namespace powapon::testing {

using BmpOptions = make_picture::BmpLayout;

// The bytes of an uncompressed Windows bitmap of the given pixels, written by the build's own
// picture tool.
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
