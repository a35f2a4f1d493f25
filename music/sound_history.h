#pragma once

#include <cstdint>
#include <vector>

#include "music/channel_synth.h"

namespace powapon {

// The sound of each channel set as rendered for the last few seconds of the stream, kept so that
// what was handed on ahead of the listener can be handed on again with one set alone.
class SoundHistory {
 public:
  explicit SoundHistory(int frames);

  // Keeps frames rendered for the stream from `at` on: left and right of set 0, then of set 1.
  void Put(std::int64_t at, const float* const planes[2 * ChannelSynth::kSets], int frames);
  // Writes one set's sound from `at` on as interleaved stereo; silence where none is kept.
  void Get(std::int64_t at, int set, float* interleaved, int frames) const;
  void Clear();

 private:
  int capacity_;
  std::vector<float> frames_;  // four floats a frame
  std::int64_t from_ = 0;
  std::int64_t to_ = 0;
};

}  // namespace powapon
