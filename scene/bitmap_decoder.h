#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "scene/bitmap.h"

namespace powapon {

// Turns the bytes of a Windows bitmap file into pixels; the toolkit's image reader sits behind it.
// The scene is given one, as it is given its TextEngine.
class BitmapDecoder {
 public:
  virtual ~BitmapDecoder() = default;
  // The picture at the file's own size, every pixel opaque; nothing when the toolkit cannot read
  // the bytes. Only bytes that IsWholeBitmap accepts are handed in.
  virtual std::optional<Bitmap> Decode(std::span<const std::uint8_t> bytes) = 0;
};

}  // namespace powapon
