/*
 * Converts ticks to sound frames across tempo changes. Each change is stored with the microseconds
 * elapsed before it, so Frame needs only the last change at or before the tick.
 */
#include "music/tempo_map.h"

#include <algorithm>
#include <cmath>

namespace powapon {
namespace {

constexpr std::uint32_t kFirstTempo = 500000;

}  // namespace

TempoMap::TempoMap(const std::map<std::int64_t, std::uint32_t>& tempos, int division, double sampleRate)
    : division_(division), sampleRate_(sampleRate) {
  Change start{0, 0, kFirstTempo};
  for (const auto& [tick, perBeat] : tempos) {
    start.micros += Micros(tick - start.tick, start.perBeat);
    start.tick = tick;
    start.perBeat = perBeat;
    changes_.push_back(start);
  }
  // An entry at tick 0 keeps the step back in Frame valid.
  if (changes_.empty() || changes_.front().tick > 0) changes_.insert(changes_.begin(), Change{0, 0, kFirstTempo});
}

std::int64_t TempoMap::Frame(std::int64_t tick) const {
  auto change = std::upper_bound(changes_.begin(), changes_.end(), tick,
                                 [](std::int64_t t, const Change& c) { return t < c.tick; });
  --change;
  const double micros = change->micros + Micros(tick - change->tick, change->perBeat);
  // Rounded only here: 480 ticks at 480 a beat and 500000 microseconds make 22050 frames at 44100.
  return std::llround(micros * sampleRate_ / 1e6);
}

double TempoMap::Micros(std::int64_t ticks, std::uint32_t perBeat) const { return double(ticks) * perBeat / division_; }

}  // namespace powapon
