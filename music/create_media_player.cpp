#include "music/create_media_player.h"

#include <stdexcept>

namespace powapon {
namespace {

// Until the synthesizer is in: a player with no device, whose every open fails.
class NoDevicePlayer final : public TMediaPlayer {
 public:
  void Open() override { throw std::runtime_error("no MIDI device"); }
  void Play() override { throw std::runtime_error("no device open"); }
  void Stop() override { throw std::runtime_error("no device open"); }
};

}  // namespace

std::unique_ptr<TMediaPlayer> CreateMediaPlayer() { return std::make_unique<NoDevicePlayer>(); }

}  // namespace powapon
