#pragma once

#include <cstdint>
#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

namespace make_midi {

inline constexpr int kTicksPerBeat = 480;

// A mistake in the note data, with the line it is on.
class TuneError : public std::runtime_error {
 public:
  TuneError(int line, const std::string& what) : std::runtime_error("line " + std::to_string(line) + ": " + what) {}
};

struct Note {
  long start = 0;
  long length = 0;
  int key = 0;
  int velocity = 0;
};

// One instrument on one channel; drums play on channel 10.
struct Part {
  std::string name;
  int channel = 0;  // 0-based
  int program = 0;  // 0-based General MIDI program; unused for drums
  bool drums = false;
  int volume = 100;
  int pan = 64;
  int reverb = 40;
  int velocity = 90;
  std::vector<Note> notes;
};

struct Song {
  int tempo = 120;  // beats per minute
  int beatsPerBar = 4;
  // Where the off-beat eighth falls within a beat: 0.5 is straight, 2/3 a shuffle.
  double swing = 0.5;
  std::vector<Part> parts;
  long endTick = 0;
};

// Reads the note data of one tune (the format is described in assets/tunes/README.md). Every bar
// must add up to the bar's length; mistakes throw TuneError.
Song ReadTuneText(std::istream& in);

// The tune as a standard MIDI file: a tempo track, then one track per part.
std::vector<std::uint8_t> SongToMidi(const Song& song);

}  // namespace make_midi
