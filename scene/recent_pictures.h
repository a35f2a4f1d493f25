#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "scene/bitmap.h"

namespace powapon {

// The pictures decoded lately, by their files' exact bytes. The story reloads the same few files
// on every press; bytes seen before give the picture decoded then, so only a file whose bytes
// changed is decoded again. Holds at most kCapacity pictures of at most kMaxFileSize bytes each.
class RecentPictures {
 public:
  static constexpr std::size_t kCapacity = 8;
  static constexpr std::size_t kMaxFileSize = 256 * 1024;

  // What DecodeBitmap gives for these bytes.
  std::optional<Bitmap> Decode(std::span<const std::uint8_t> bytes);

 private:
  struct Entry {
    std::vector<std::uint8_t> bytes;
    Bitmap picture;
  };
  // The most recently used last.
  std::vector<Entry> entries_;
};

}  // namespace powapon
