#pragma once

#include <filesystem>

#include "scene/bitmap.h"

namespace powapon::test {

// Writes bitmap as an uncompressed 24-bit Windows bitmap, creating the file's folder if needed.
void WriteBmp(const std::filesystem::path& path, const Bitmap& bitmap);

// A 50x40 picture of one colour, the size of every picture slot's source.
void WriteSolidBmp(const std::filesystem::path& path, TColor colour);

}  // namespace powapon::test
