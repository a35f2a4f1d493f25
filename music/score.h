#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace powapon {

// One message of a tune for the synthesizer, at the frame where it falls: a channel message
// (status 0x80 to 0xEF with its data bytes) or a system-exclusive message (status 0xF0, its body in
// Score::sysex).
struct ScoreEvent {
  std::int64_t frame = 0;
  std::uint8_t status = 0;
  std::uint8_t data1 = 0;
  std::uint8_t data2 = 0;
  std::uint32_t sysexAt = 0;
  std::uint32_t sysexLength = 0;
};

// A tune as the synthesizer plays it: every message of every track in the order it is heard (by
// frame, then in the order of the file's tracks), and the frame where the longest track ends.
struct Score {
  std::vector<ScoreEvent> events;
  std::vector<std::uint8_t> sysex;
  int lastTick = 0;
  std::int64_t length = 0;

  std::span<const std::uint8_t> SysexOf(const ScoreEvent& event) const {
    return std::span(sysex).subspan(event.sysexAt, event.sysexLength);
  }
};

// Reads a standard MIDI file that IsWellFormedMidi has accepted, with frames counted at
// sampleRate. Ticks become time through the tempo changes of all tracks (120 beats a minute until
// the first); meta events other than tempo and end of track are left out.
Score ReadScore(std::span<const std::uint8_t> bytes, double sampleRate);

}  // namespace powapon
