#pragma once

#include "scene/bitmap_decoder.h"

namespace powapon::testing {

// Reads the bitmaps the tests write: uncompressed, 24 or 32 bits per pixel, bottom-up or top-down.
// Gives nothing for any other kind, which the toolkit's decoder would read, so that a test on it
// shows what the scene does with bytes its decoder refuses.
class FakeBitmapDecoder final : public BitmapDecoder {
 public:
  std::optional<Bitmap> Decode(std::span<const std::uint8_t> bytes) override;
};

}  // namespace powapon::testing
