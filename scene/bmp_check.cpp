/*
 * Judges a Windows bitmap from its headers without decoding a pixel: first the signature and
 * header version, then dimensions, depth and compression, and last whether the pixel data fits in
 * the bytes. The size tests come before the reads that rely on them, since U16 and U32 check no
 * bounds themselves.
 */
#include "scene/bmp_check.h"

#include <cstdlib>

namespace powapon {
namespace {

std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
  // The top byte is cast first because, shifted as an int, a value from 0x80 up would reach the
  // sign bit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kCoreHeader = 12;
enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3 };

bool IsKnownHeaderSize(std::uint32_t size) {
  return size == 12 || size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

}  // namespace

bool IsWholeBitmap(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kFileHeader + kCoreHeader || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const std::uint64_t pixelsAt = U32(bytes, 10);
  const std::uint32_t headerSize = U32(bytes, 14);
  if (!IsKnownHeaderSize(headerSize) || bytes.size() < kFileHeader + headerSize) return false;

  std::int64_t width, height;
  std::uint32_t planes, depth, compression = kRgb;
  if (headerSize == kCoreHeader) {
    width = U16(bytes, 18);
    height = U16(bytes, 20);
    planes = U16(bytes, 22);
    depth = U16(bytes, 24);
  } else {
    width = std::int32_t(U32(bytes, 18));
    // Signed, unlike the core header's 16-bit fields: a negative height marks rows stored from the
    // top down, and its size is taken with std::abs below.
    height = std::int32_t(U32(bytes, 22));
    planes = U16(bytes, 26);
    depth = U16(bytes, 28);
    compression = U32(bytes, 30);
  }
  if (planes != 1 || width < 1 || width > kMaxBitmapSide || height == 0 || std::abs(height) > kMaxBitmapSide)
    return false;
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return false;
  if (pixelsAt < kFileHeader + headerSize || pixelsAt >= bytes.size()) return false;

  switch (compression) {
    case kRgb: break;
    case kBitfields:
      if (depth != 16 && depth != 32) return false;
      break;
    case kRle8:
    case kRle4:
      // Run-length data has no fixed size; it must at least be stored bottom-up at its depth.
      return height > 0 && depth == (compression == kRle8 ? 8u : 4u);
    default: return false;
  }
  // Rows are padded to whole four-byte units: 3 pixels at 24 bits make 72 bits, (72 + 31) / 32
  // gives 3 units, so 12 bytes.
  const std::uint64_t stride = (std::uint64_t(width) * depth + 31) / 32 * 4;
  return pixelsAt + stride * std::uint64_t(std::abs(height)) <= bytes.size();
}

}  // namespace powapon
