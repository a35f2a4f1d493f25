#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

namespace powapon {

// Reads the bytes of a standard MIDI file front to back; every read that would run past the end
// gives nothing and reads nothing.
class MidiBytes {
 public:
  explicit MidiBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool AtEnd() const { return at_ >= bytes_.size(); }
  std::size_t Left() const { return bytes_.size() - at_; }

  std::optional<std::uint8_t> Byte() {
    if (AtEnd()) return std::nullopt;
    return bytes_[at_++];
  }
  // A big-endian number of `count` bytes.
  std::optional<std::uint32_t> Big(int count) {
    if (Left() < std::size_t(count)) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes_[at_++];
    return value;
  }
  // A variable-length quantity: at most four bytes, seven bits each.
  std::optional<std::uint32_t> Varlen() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const auto byte = Byte();
      if (!byte) return std::nullopt;
      value = value << 7 | (*byte & 0x7F);
      if (!(*byte & 0x80)) return value;
    }
    return std::nullopt;
  }
  // The next four bytes, if they are this chunk name.
  bool Id(const char (&id)[5]) {
    if (Left() < 4 || std::memcmp(bytes_.data() + at_, id, 4) != 0) return false;
    at_ += 4;
    return true;
  }
  std::optional<std::span<const std::uint8_t>> Take(std::size_t count) {
    if (Left() < count) return std::nullopt;
    const auto part = bytes_.subspan(at_, count);
    at_ += count;
    return part;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace powapon
