#pragma once

namespace powapon {

// The program shows nothing about music and keeps no log: FluidSynth's messages go nowhere. Safe
// to call more than once.
void QuietFluidSynth();

}  // namespace powapon
