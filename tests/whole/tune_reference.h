#pragma once

#include <filesystem>
#include <span>
#include <vector>

namespace powapon::testing {

// The first seconds of the tune as the program's own synthesizer renders them with no output in
// between, at the music's rate: what the tune sounds like, to be found in a recording. Mono floats.
std::vector<float> RenderedTune(const std::filesystem::path& tune, double seconds);

// The tune's length in seconds: its last tick at its tempo, as FluidSynth's own MIDI player reads
// them (our tunes keep one tempo throughout).
double TuneSeconds(const std::filesystem::path& tune);

struct Match {
  long at = 0;
  double correlation = 0;  // normalized: 1 is the same sound
};
// Where `part` lines up best with `sound`, at a start between `from` and `to`.
Match BestMatch(std::span<const float> sound, std::span<const float> part, long from, long to);

}  // namespace powapon::testing
