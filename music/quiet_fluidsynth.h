#pragma once

namespace powapon {

// The program shows nothing about music and keeps no log: FluidSynth's messages and the sound
// library's complaints about missing cards go nowhere. Safe to call more than once.
void QuietFluidSynth();

}  // namespace powapon
