#pragma once

#include <span>

namespace powapon {

// Whether bytes hold a standard MIDI file whose every chunk and event is whole and well formed:
// a header with format 0 to 2, at least one track and a time division in ticks per quarter note,
// then the tracks, each a run of complete events ending in its end-of-track event. FluidSynth's
// own loader can loop for ever on some malformed files, so only files that pass this reach it.
bool IsWellFormedMidi(std::span<const unsigned char> bytes);

}  // namespace powapon
