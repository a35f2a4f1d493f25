#include "support/bmp_writer.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace powapon::test {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(std::uint8_t(v));
  out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

void WriteBmp(const std::filesystem::path& path, const Bitmap& bitmap) {
  const std::uint32_t stride = (std::uint32_t(bitmap.Width) * 3 + 3) / 4 * 4;
  const std::uint32_t pixelBytes = stride * std::uint32_t(bitmap.Height);
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, 14 + 40 + pixelBytes);
  Put32(out, 0);
  Put32(out, 14 + 40);
  Put32(out, 40);
  Put32(out, std::uint32_t(bitmap.Width));
  Put32(out, std::uint32_t(bitmap.Height));  // positive: rows stored bottom-up
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, pixelBytes);
  Put32(out, 3780);  // 96 pixels per inch
  Put32(out, 3780);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = bitmap.Height - 1; y >= 0; --y) {
    for (int x = 0; x < bitmap.Width; ++x) {
      const TColor c = bitmap.At(x, y);
      out.push_back(std::uint8_t(c));
      out.push_back(std::uint8_t(c >> 8));
      out.push_back(std::uint8_t(c >> 16));
    }
    out.resize(out.size() + (stride - std::uint32_t(bitmap.Width) * 3), 0);
  }
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

void WriteSolidBmp(const std::filesystem::path& path, TColor colour) { WriteBmp(path, Bitmap(50, 40, colour)); }

}  // namespace powapon::test
