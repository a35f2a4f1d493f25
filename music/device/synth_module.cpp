// The synthesizer module, music/synth.so: FluidSynth.
#include "music/device/fluid_channel_synth.h"
#include "music/sound_modules.h"

extern "C" powapon::ChannelSynth* powapon_make_synth(const std::string& soundFont) {
  return new powapon::FluidChannelSynth(soundFont);
}
