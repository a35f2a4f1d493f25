#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "scene/bitmap.h"
#include "scene/bitmap_decoder.h"

namespace powapon {

// The pictures decoded lately, by their files' exact bytes, in front of the decoder that reads
// them. The story reloads the same few files on every press; bytes seen before give the picture
// decoded then, so only a file whose bytes changed is decoded again. Holds at most kCapacity
// pictures of at most kMaxFileSize bytes each.
class RecentPictures final : public BitmapDecoder {
 public:
  static constexpr std::size_t kCapacity = 8;
  static constexpr std::size_t kMaxFileSize = 256 * 1024;

  explicit RecentPictures(BitmapDecoder& decoder) : decoder_(decoder) {}

  // What the decoder gives for these bytes.
  std::optional<Bitmap> Decode(std::span<const std::uint8_t> bytes) override;

 private:
  struct Entry {
    std::vector<std::uint8_t> bytes;
    Bitmap picture;
  };
  BitmapDecoder& decoder_;
  // The most recently used last.
  std::vector<Entry> entries_;
};

}  // namespace powapon
