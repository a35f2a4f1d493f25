#include "tools/make_picture/bmp_writer.h"

namespace powapon::make_picture {
namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(std::uint8_t(value));
  out.push_back(std::uint8_t(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const PixelMap& map) {
  if (map.HasTransparency) throw SourceError("a bitmap cannot hold transparent pixels");
  const std::uint32_t row_size = (std::uint32_t(map.Width) * 3 + 3) / 4 * 4;
  const std::uint32_t data_size = row_size * std::uint32_t(map.Height);
  const std::uint32_t data_offset = kFileHeaderSize + kInfoHeaderSize;
  std::vector<std::uint8_t> out;
  out.reserve(data_offset + data_size);

  out.push_back('B');
  out.push_back('M');
  PutU32(out, data_offset + data_size);
  PutU32(out, 0);  // reserved
  PutU32(out, data_offset);

  PutU32(out, kInfoHeaderSize);
  PutU32(out, std::uint32_t(map.Width));
  PutU32(out, std::uint32_t(map.Height));  // positive: bottom-up
  PutU16(out, 1);                          // planes
  PutU16(out, 24);                         // bits per pixel
  PutU32(out, 0);                          // BI_RGB, uncompressed
  PutU32(out, data_size);
  PutU32(out, 3780);  // 96 pixels per inch, as pixels per metre
  PutU32(out, 3780);
  PutU32(out, 0);  // no colour table
  PutU32(out, 0);

  for (int y = map.Height - 1; y >= 0; --y) {
    for (int x = 0; x < map.Width; ++x) {
      const Argb colour = map.At(x, y);
      out.push_back(std::uint8_t(colour));        // blue
      out.push_back(std::uint8_t(colour >> 8));   // green
      out.push_back(std::uint8_t(colour >> 16));  // red
    }
    out.resize(out.size() + (row_size - std::uint32_t(map.Width) * 3), 0);
  }
  return out;
}

}  // namespace powapon::make_picture
