/*
 * Answers repeated bytes from a small least-recently-used list and passes the rest to the wrapped
 * decoder.
 */
#include "scene/recent_pictures.h"

#include <algorithm>
#include <utility>

namespace powapon {

std::optional<Bitmap> RecentPictures::Decode(std::span<const std::uint8_t> bytes) {
  const auto seen = std::find_if(entries_.begin(), entries_.end(),
                                 [bytes](const Entry& entry) { return std::ranges::equal(entry.bytes, bytes); });
  if (seen != entries_.end()) {
    // Moves the hit to the back, so the front stays the next to drop; seen may then refer to
    // another entry, hence back().
    std::rotate(seen, seen + 1, entries_.end());
    return entries_.back().picture;
  }
  std::optional<Bitmap> picture = decoder_.Decode(bytes);
  // Failures and oversized files are handed back but not kept, so they are decoded afresh each
  // time.
  if (!picture || bytes.size() > kMaxFileSize) return picture;
  if (entries_.size() == kCapacity) entries_.erase(entries_.begin());
  entries_.push_back({std::vector<std::uint8_t>(bytes.begin(), bytes.end()), *picture});
  return picture;
}

}  // namespace powapon
