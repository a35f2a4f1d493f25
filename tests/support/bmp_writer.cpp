/*
 * Encodes pixels as bitmap bytes and puts them on disk, with both picture writers ending in
 * WriteFile.
 */
#include "support/bmp_writer.h"

#include <fstream>
#include <stdexcept>

namespace powapon::testing {

std::vector<std::uint8_t> MakeBmp(const Bitmap& pixels, BmpOptions options) {
  return make_picture::EncodeBmp(pixels.Width, pixels.Height, pixels.Pixels, options);
}

std::vector<std::uint8_t> SolidBmp(TColor colour, int width, int height) {
  return MakeBmp(Bitmap(width, height, colour));
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  // Truncating drops the old contents, so a smaller picture written over a larger one leaves no
  // tail behind.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // The stream does not throw by itself; a path that could not be opened shows up here, as a
  // failed write.
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

void WriteBmp(const std::filesystem::path& path, const Bitmap& pixels) { WriteFile(path, MakeBmp(pixels)); }

void WriteSolidBmp(const std::filesystem::path& path, TColor colour) { WriteFile(path, SolidBmp(colour)); }

}  // namespace powapon::testing
