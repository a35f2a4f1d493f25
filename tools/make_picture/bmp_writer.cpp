/*
 * Lays opaque pixels out as an uncompressed Windows bitmap in memory. The first EncodeBmp collects
 * a palette when 8 bits are asked for, works out the sizes that the headers must state, and then
 * writes headers, palette and padded rows in that order. The PixelMap overload refuses
 * transparency and uses the default 24-bit layout.
 */
#include "tools/make_picture/bmp_writer.h"

#include <algorithm>
#include <stdexcept>

namespace powapon::make_picture {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

// Low byte first, as the format requires; bits above the sixteenth are dropped.
void PutU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(std::uint8_t(value));
  out.push_back(std::uint8_t(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(int width, int height, std::span<const Argb> pixels, BmpLayout layout) {
  std::vector<Argb> palette;
  if (layout.BitsPerPixel == 8) {
    for (const Argb colour : pixels)
      if (std::find(palette.begin(), palette.end(), colour) == palette.end()) palette.push_back(colour);
    if (palette.size() > 256) throw std::invalid_argument("too many colours for 8 bits");
  }
  // Rounds the bits of a row up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, so 3 words
  // or 12 bytes.
  const std::uint32_t row_size = (std::uint32_t(width) * std::uint32_t(layout.BitsPerPixel) + 31) / 32 * 4;
  const std::uint32_t data_size = row_size * std::uint32_t(height);
  const std::uint32_t data_offset = kFileHeaderSize + kInfoHeaderSize + std::uint32_t(palette.size()) * 4;
  std::vector<std::uint8_t> out;
  out.reserve(data_offset + data_size);

  out.push_back('B');
  out.push_back('M');
  PutU32(out, data_offset + data_size);
  PutU32(out, 0);  // reserved
  PutU32(out, data_offset);

  PutU32(out, kInfoHeaderSize);
  PutU32(out, std::uint32_t(width));
  PutU32(out, std::uint32_t(layout.TopDown ? -height : height));  // negative: top-down
  PutU16(out, 1);                                                 // planes
  PutU16(out, std::uint32_t(layout.BitsPerPixel));
  PutU32(out, 0);  // BI_RGB, uncompressed
  PutU32(out, data_size);
  PutU32(out, 3780);  // 96 pixels per inch, as pixels per metre
  PutU32(out, 3780);
  PutU32(out, std::uint32_t(palette.size()));
  PutU32(out, 0);
  // An entry is stored as blue, green, red and a reserved byte, which the mask keeps at zero.
  for (const Argb colour : palette) PutU32(out, colour & 0xFFFFFF);

  for (int row = 0; row < height; ++row) {
    const int y = layout.TopDown ? row : height - 1 - row;
    const std::size_t start = out.size();
    for (int x = 0; x < width; ++x) {
      const Argb colour = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      if (layout.BitsPerPixel == 8) {
        // The palette was built from these same pixels, so the search finds the colour, and the
        // limit of 256 entries keeps the index within a byte.
        out.push_back(std::uint8_t(std::find(palette.begin(), palette.end(), colour) - palette.begin()));
        continue;
      }
      out.push_back(std::uint8_t(colour));        // blue
      out.push_back(std::uint8_t(colour >> 8));   // green
      out.push_back(std::uint8_t(colour >> 16));  // red
      if (layout.BitsPerPixel == 32) out.push_back(layout.Alpha);
    }
    out.resize(start + row_size, 0);
  }
  return out;
}

std::vector<std::uint8_t> EncodeBmp(const PixelMap& map) {
  // With 24 bits the alpha is not written, so a transparent pixel, stored as 0, would come out
  // black.
  if (map.HasTransparency) throw SourceError("a bitmap cannot hold transparent pixels");
  return EncodeBmp(map.Width, map.Height, map.Pixels);
}

}  // namespace powapon::make_picture
