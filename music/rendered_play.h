#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "music/background_play.h"
#include "music/channel_synth.h"

namespace powapon {

// The play as the renderer sees it: what it sends the synthesizer, and when.
class RenderedPlay {
 public:
  // How far past the end of the round asked for the rounds after it are rendered: all that the
  // output holds ahead of the listener, and more. The renderer's history keeps that much.
  static constexpr int kMostFramesAhead = BackgroundPlay::kBufferFrames + 32768;

  // The output writes next at `at`, after a restart that dropped everything: a play waiting for it
  // starts there, on the synthesizer if it is in.
  virtual void Restarted(std::int64_t at, ChannelSynth* synth) = 0;
  // Sends the synthesizer what falls at `at`.
  virtual void SendUntil(std::int64_t at, ChannelSynth& synth) = 0;
  // Where the synthesizer is next sent something after `at`, `end` at the latest.
  virtual std::int64_t NextChange(std::int64_t at, std::int64_t end) const = 0;
  // A play is starting, or rounds are asked for or rendered ahead: what is rendered goes on.
  virtual bool UnderWay() const = 0;

 protected:
  ~RenderedPlay() = default;
};

// A round whose repeat did not come rings out alone: its set is heard up to where a round ahead
// took that set over (silence after it), every set a round ahead played is dropped, and once the
// round has ended and rung out nothing sounds.
struct LoneRound {
  int set = 0;
  std::optional<std::int64_t> takenOverAt;
  std::array<bool, ChannelSynth::kSets> dropped{};
  std::int64_t end = 0;
};

}  // namespace powapon
