#pragma once

#include <memory>

#include "music/call_queue.h"
#include "music/media_player.h"

namespace powapon {

// The media player the window uses: FluidSynth through the system's audio output, its reports
// handed to the user-interface thread through queue.
std::unique_ptr<TMediaPlayer> CreateMediaPlayer(std::unique_ptr<CallQueue> queue);

}  // namespace powapon
