#pragma once

#include "scene/bitmap_decoder.h"

namespace powapon {

// Decodes Windows bitmaps with stb_image, every pixel opaque. The pictures the program ships, and
// uncompressed 1-, 4-, 8-, 24- and 32-bit bitmaps, bottom-up or top-down, come out as the desktop's
// toolkit reads them. On rarer kinds stb_image goes its own way: it refuses run-length compressed
// pixels and widens 16-bit colour channels to the full range.
class StbBitmapDecoder final : public BitmapDecoder {
 public:
  std::optional<Bitmap> Decode(std::span<const std::uint8_t> bytes) override;
};

}  // namespace powapon
