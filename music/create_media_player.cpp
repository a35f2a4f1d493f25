/*
 * Makes the FluidSynth player and moves the queue into it; callers see only TMediaPlayer.
 */
#include "music/create_media_player.h"

#include <utility>

#include "music/fluid_media_player.h"

namespace powapon {

std::unique_ptr<TMediaPlayer> CreateMediaPlayer(std::unique_ptr<CallQueue> queue) {
  return std::make_unique<FluidMediaPlayer>(std::move(queue));
}

}  // namespace powapon
