#pragma once

#include <cstdint>
#include <vector>

namespace make_midi {

// One event of a track at an absolute tick: a channel message, or a meta event (0xFF, type,
// data). At the same tick, lower `order` comes first (note-offs before note-ons).
struct MidiEvent {
  long tick = 0;
  int order = 0;
  std::vector<std::uint8_t> bytes;
};

using MidiTrack = std::vector<MidiEvent>;

// A standard MIDI file of format 1: every track sorted by time and closed with End of Track at
// endTick, so that all tracks, and the tune, end together.
std::vector<std::uint8_t> EncodeMidiFile(int ticksPerBeat, std::vector<MidiTrack> tracks, long endTick);

// The variable-length quantity of a delta time.
std::vector<std::uint8_t> EncodeVariableLength(std::uint32_t value);

}  // namespace make_midi
