#pragma once

#include "scene/bitmap_decoder.h"

namespace powapon {

// Decodes Windows bitmaps with Qt's image reader. Needs no application object.
class QtBitmapDecoder final : public BitmapDecoder {
 public:
  std::optional<Bitmap> Decode(std::span<const std::uint8_t> bytes) override;
};

}  // namespace powapon
