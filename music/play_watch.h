#pragma once

#include <cstdint>
#include <optional>

#include "music/play_reports.h"

namespace powapon {

// Watches one play from the rendering thread. The play has reached its end as soon as the
// player's current tick reaches the tune's last tick: FluidSynth's player calls itself done only
// seconds later, once the sound has rung out, and a repeat started then would leave a gap. A play
// has one outcome at most.
class PlayWatch {
 public:
  PlayWatch(std::uint64_t playId, int lastTick) : playId_(playId), lastTick_(lastTick) {}

  std::uint64_t PlayId() const { return playId_; }
  bool Over() const { return over_; }

  // A newer play request takes over the running play; the outcome goes to that one.
  void Renew(std::uint64_t playId) { playId_ = playId; }

  std::optional<PlayOutcome> OnTick(int tick) {
    if (over_ || tick < lastTick_) return std::nullopt;
    over_ = true;
    return PlayOutcome::ReachedEnd;
  }

  // The player stopped by itself before the end: it could not load the tune, say.
  std::optional<PlayOutcome> OnPlayerDone() {
    if (over_) return std::nullopt;
    over_ = true;
    return PlayOutcome::Failed;
  }

 private:
  std::uint64_t playId_;
  int lastTick_;
  bool over_ = false;
};

}  // namespace powapon
