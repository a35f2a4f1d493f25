/*
 * Decodes plain bitmaps by checking the header fields first and then copying row by row, giving
 * nothing as soon as a check fails.
 */
#include "support/fake_bitmap_decoder.h"

#include <cstdlib>

namespace powapon::testing {
namespace {

std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }

}  // namespace

std::optional<Bitmap> FakeBitmapDecoder::Decode(std::span<const std::uint8_t> bytes) {
  // The size test comes first because the header reads after it go up to byte 33.
  if (bytes.size() < 54 || U32(bytes, 14) != 40 || U32(bytes, 30) != 0) return std::nullopt;
  const int depth = int(U16(bytes, 28));
  if (depth != 24 && depth != 32) return std::nullopt;
  const int width = std::int32_t(U32(bytes, 18)), rows = std::int32_t(U32(bytes, 22));
  const int height = std::abs(rows);
  // Rows are padded to whole 4-byte units: 49 pixels of 24 bits take 147 bytes, so stride is 148.
  const std::size_t offset = U32(bytes, 10), stride = (std::size_t(width) * depth + 31) / 32 * 4;
  if (width < 1 || height < 1 || offset + stride * height > bytes.size()) return std::nullopt;
  Bitmap bitmap(width, height, clWhite);
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* in = bytes.data() + offset + stride * row;
    // A positive row count means bottom-up: with 3 rows, the first one stored goes to Row(2).
    TColor* out = bitmap.Row(rows < 0 ? row : height - 1 - row);
    for (int x = 0; x < width; ++x, in += depth / 8) out[x] = Rgb(in[2], in[1], in[0]);
  }
  return bitmap;
}

}  // namespace powapon::testing
