#include "music/test_tunes.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <fstream>

#include "tools/make_midi/midi_writer.h"

namespace powapon::testing {

std::vector<unsigned char> BeepTune(int key, double noteSeconds, double tuneSeconds) {
  constexpr int kTicksPerBeat = 480;
  constexpr double kTicksPerSecond = kTicksPerBeat * 2.0;  // 120 beats per minute
  const auto k = static_cast<std::uint8_t>(key);
  make_midi::MidiTrack track = {
      {0, 0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},  // 500000 microseconds per beat
      {0, 0, {0xC0, 80}},                            // Lead 1 (square)
      {0, 0, {0xB0, 91, 0}},                         // no reverb, so the note ends cleanly
      {0, 1, {0x90, k, 110}},
      {std::lround(noteSeconds * kTicksPerSecond), 0, {0x80, k, 0}},
  };
  return make_midi::EncodeMidiFile(kTicksPerBeat, {track}, std::lround(tuneSeconds * kTicksPerSecond));
}

}  // namespace powapon::testing
