#pragma once

#include <memory>

#include "music/media_player.h"

namespace powapon {

// The media player the window uses: FluidSynth through the system's audio output.
std::unique_ptr<TMediaPlayer> CreateMediaPlayer();

}  // namespace powapon
