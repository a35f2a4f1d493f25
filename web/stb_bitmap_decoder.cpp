/*
 * Turns the bytes of a BMP in memory into a Bitmap, through a file-local stb_image built for that
 * format alone.
 */
#include "web/stb_bitmap_decoder.h"

#include <climits>
#include <memory>

#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_SIMD
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace powapon {

std::optional<Bitmap> StbBitmapDecoder::Decode(std::span<const std::uint8_t> bytes) {
  // stb_image takes the length as an int, which the cast below would otherwise overflow.
  if (bytes.size() > INT_MAX) return std::nullopt;
  int width = 0, height = 0, channels = 0;
  // STBI_rgb forces three bytes a pixel whatever the file holds, which the loop's step of 3 relies
  // on.
  const std::unique_ptr<stbi_uc, void (*)(void*)> rgb(
      stbi_load_from_memory(bytes.data(), int(bytes.size()), &width, &height, &channels, STBI_rgb), stbi_image_free);
  if (!rgb) return std::nullopt;
  Bitmap bitmap(width, height, clWhite);
  const stbi_uc* in = rgb.get();
  // stb_image's rows come top first and unpadded, so Pixels must run in that order.
  for (TColor& pixel : bitmap.Pixels) {
    pixel = Rgb(in[0], in[1], in[2]);
    in += 3;
  }
  return bitmap;
}

}  // namespace powapon
