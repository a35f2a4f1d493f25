#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace powapon {

// Ticks to frames through the tempo changes of a tune, each lasting until the next: 120 beats a
// minute until the first.
class TempoMap {
 public:
  // tempos: microseconds a beat from each tick on; division: ticks a beat.
  TempoMap(const std::map<std::int64_t, std::uint32_t>& tempos, int division, double sampleRate);

  std::int64_t Frame(std::int64_t tick) const;

 private:
  struct Change {
    std::int64_t tick;
    double micros;
    std::uint32_t perBeat;
  };
  double Micros(std::int64_t ticks, std::uint32_t perBeat) const;

  std::vector<Change> changes_;
  int division_;
  double sampleRate_;
};

}  // namespace powapon
