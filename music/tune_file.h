#pragma once

#include <string>
#include <vector>

namespace powapon {

// A tune file read into memory and accepted by FluidSynth's own MIDI file loader.
struct Tune {
  std::vector<unsigned char> bytes;
  // The tick of the tune's last event: the tune has played to its end when the player gets there.
  int lastTick = 0;
};

// Reads and checks the tune file at path. Throws std::runtime_error when the file is missing or
// unreadable, is no standard MIDI file, or holds no time at all.
Tune ReadTune(const std::string& path);

// Checks the bytes of a tune by loading them with FluidSynth's MIDI file player on a silent
// synthesizer of their own. Throws std::runtime_error as ReadTune does.
Tune CheckTune(std::vector<unsigned char> bytes);

}  // namespace powapon
