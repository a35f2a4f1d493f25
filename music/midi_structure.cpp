/*
 * Checks the structure of a MIDI file in one pass without building anything from it. The header is
 * read first, then each chunk is cut out by its stated length, and track chunks go to a second
 * reader that walks their events. That reader sees the one chunk alone, so an event cannot run on
 * into the next. The first broken rule ends the check with false.
 */
#include "music/midi_structure.h"

#include <cstdint>
#include <cstring>
#include <optional>

namespace powapon {
namespace {

class Reader {
 public:
  Reader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  bool AtEnd() const { return at_ >= bytes_.size(); }
  std::size_t Left() const { return bytes_.size() - at_; }
  std::optional<std::uint32_t> Byte() {
    if (AtEnd()) return std::nullopt;
    return bytes_[at_++];
  }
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
  bool Skip(std::uint32_t count) {
    if (Left() < count) return false;
    at_ += count;
    return true;
  }
  // Moves on only when the name matches, so after a mismatch the caller can still skip the same
  // four bytes.
  bool Id(const char* id) {
    if (Left() < 4 || std::memcmp(bytes_.data() + at_, id, 4) != 0) return false;
    at_ += 4;
    return true;
  }
  // Does not check the count itself: callers compare it with Left() first.
  std::span<const unsigned char> Take(std::uint32_t count) {
    const auto part = bytes_.subspan(at_, count);
    at_ += count;
    return part;
  }

 private:
  std::span<const unsigned char> bytes_;
  std::size_t at_ = 0;
};

bool IsWellFormedTrack(std::span<const unsigned char> track) {
  Reader in(track);
  std::uint32_t running = 0;
  while (!in.AtEnd()) {
    if (!in.Varlen()) return false;  // delta time
    auto status = in.Byte();
    if (!status) return false;
    std::optional<std::uint32_t> first;
    // Running status: a byte below 0x80 here is already the first data byte of another event with
    // the last channel status. After 90 3C 40, the bytes 00 3E 40 are a delta of 0 and a second
    // 0x90 event.
    if (*status < 0x80) {
      if (!running) return false;
      first = status;
      status = running;
    }
    if (*status < 0xF0) {
      running = *status;
      // The mask joins 0xC0 to 0xDF: 0xC5 and 0xD2 both give 0xC0, so one data byte, while 0xE1
      // gives 0xE0, so two.
      const int data = (*status & 0xE0) == 0xC0 ? 1 : 2;  // program change and channel pressure: one
      for (int i = first ? 1 : 0; i < data; ++i) {
        const auto byte = in.Byte();
        if (!byte || *byte >= 0x80) return false;
      }
      continue;
    }
    // Sysex and meta events end running status, so a data byte straight after one is refused.
    running = 0;
    if (*status == 0xF0 || *status == 0xF7) {
      const auto length = in.Varlen();
      if (!length || !in.Skip(*length)) return false;
      continue;
    }
    if (*status != 0xFF) return false;
    const auto type = in.Byte();
    const auto length = in.Varlen();
    if (!type || *type >= 0x80 || !length || in.Left() < *length) return false;
    const auto body = in.Take(*length);
    if (*type == 0x51 && (body.size() != 3 || (body[0] | body[1] | body[2]) == 0)) return false;  // tempo
    // Bytes left in the chunk after this event are not looked at.
    if (*type == 0x2F) return body.empty();  // end of track: the track ends here
  }
  return false;  // no end-of-track event
}

}  // namespace

bool IsWellFormedMidi(std::span<const unsigned char> bytes) {
  Reader in(bytes);
  if (!in.Id("MThd")) return false;
  const auto headerLength = in.Big(4);
  // With at least six bytes known to be there, the three reads below cannot come back empty.
  if (!headerLength || *headerLength < 6 || in.Left() < *headerLength) return false;
  const auto format = in.Big(2), tracks = in.Big(2), division = in.Big(2);
  if (*format > 2 || *tracks == 0 || *division == 0 || (*division & 0x8000)) return false;
  in.Skip(*headerLength - 6);

  // Counts track chunks alone; whatever follows the last announced track is not read.
  for (std::uint32_t found = 0; found < *tracks;) {
    const bool isTrack = in.Id("MTrk");
    if (!isTrack && !in.Skip(4)) return false;
    const auto length = in.Big(4);
    if (!length || in.Left() < *length) return false;
    const auto body = in.Take(*length);
    if (!isTrack) continue;  // a chunk of another kind is skipped
    if (!IsWellFormedTrack(body)) return false;
    ++found;
  }
  return true;
}

}  // namespace powapon
