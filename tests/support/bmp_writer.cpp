#include "support/bmp_writer.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace powapon::testing {
namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> MakeBmp(const Bitmap& pixels, BmpOptions options) {
  std::vector<TColor> palette;
  if (options.bitsPerPixel == 8) {
    for (TColor c : pixels.Pixels)
      if (std::find(palette.begin(), palette.end(), c) == palette.end()) palette.push_back(c);
    if (palette.size() > 256) throw std::invalid_argument("too many colours for 8 bits");
  }
  const int bytesPerPixel = options.bitsPerPixel / 8;
  const std::uint32_t stride = (pixels.Width * options.bitsPerPixel + 31) / 32 * 4;
  const std::uint32_t paletteBytes = std::uint32_t(palette.size()) * 4;
  const std::uint32_t offset = 14 + 40 + paletteBytes;
  const std::uint32_t size = offset + stride * pixels.Height;

  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, size);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, std::uint32_t(pixels.Width));
  Put32(out, std::uint32_t(options.topDown ? -pixels.Height : pixels.Height));
  Put16(out, 1);
  Put16(out, std::uint32_t(options.bitsPerPixel));
  Put32(out, 0);  // uncompressed
  Put32(out, stride * pixels.Height);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, std::uint32_t(palette.size()));
  Put32(out, 0);
  for (TColor c : palette) Put32(out, c & 0xFFFFFF);
  for (int row = 0; row < pixels.Height; ++row) {
    const int y = options.topDown ? row : pixels.Height - 1 - row;
    const std::size_t start = out.size();
    for (int x = 0; x < pixels.Width; ++x) {
      const TColor c = pixels.At(x, y);
      if (bytesPerPixel == 1) {
        out.push_back(std::uint8_t(std::find(palette.begin(), palette.end(), c) - palette.begin()));
        continue;
      }
      out.push_back(c & 0xFF);
      out.push_back((c >> 8) & 0xFF);
      out.push_back((c >> 16) & 0xFF);
      if (bytesPerPixel == 4) out.push_back(options.alpha);
    }
    out.resize(start + stride, 0);
  }
  return out;
}

std::vector<std::uint8_t> SolidBmp(TColor colour, int width, int height) {
  return MakeBmp(Bitmap(width, height, colour));
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

void WriteBmp(const std::filesystem::path& path, const Bitmap& pixels) { WriteFile(path, MakeBmp(pixels)); }

void WriteSolidBmp(const std::filesystem::path& path, TColor colour) { WriteFile(path, SolidBmp(colour)); }

}  // namespace powapon::testing
