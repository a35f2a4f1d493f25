#pragma once

#include <optional>
#include <string>
#include <vector>

#include "music/score.h"

namespace powapon {

// A tune file read into memory and checked.
struct Tune {
  std::vector<unsigned char> bytes;
  // The tick of the tune's end: the tune has played to its end when the music gets there.
  int lastTick = 0;
  // Its messages, timed in frames of the music's sample rate.
  Score score;
};

// Reads and checks the tune file at path. Throws std::runtime_error when the file is missing or
// unreadable, is no standard MIDI file, or holds no time at all.
Tune ReadTune(const std::string& path);

// Checks the bytes of a tune: every chunk and message whole and well formed, and some time between
// its start and its end. Throws std::runtime_error as ReadTune does.
Tune CheckTune(std::vector<unsigned char> bytes);

// The bytes of the file at path, or nothing when it is no plain readable file.
std::optional<std::vector<unsigned char>> ReadTuneBytes(const std::string& path);

}  // namespace powapon
