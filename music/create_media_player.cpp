#include "music/create_media_player.h"

#include "music/fluid_media_player.h"

namespace powapon {

std::unique_ptr<TMediaPlayer> CreateMediaPlayer() { return std::make_unique<FluidMediaPlayer>(); }

}  // namespace powapon
