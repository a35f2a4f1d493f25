#pragma once

#include <string>

#include "music/channel_synth.h"
#include "music/sound_output.h"

// What each loadable sound module exports, by name, for the program to find with dlsym.
namespace powapon {

// The output module: the output, or null when it cannot be had. The caller owns it.
using OpenOutputFunction = SoundOutput*(const OutputChoice& choice, const Wakeup& wakeup,
                                        const std::atomic<bool>& quit);
inline constexpr const char* kOpenOutputSymbol = "powapon_open_output";

// The synthesizer module: the synthesizer with the SoundFont loaded; throws std::runtime_error when
// it cannot be made. The caller owns it.
using MakeSynthFunction = ChannelSynth*(const std::string& soundFont);
inline constexpr const char* kMakeSynthSymbol = "powapon_make_synth";

}  // namespace powapon
