/*
 * Keeps the newest rendered frames in a ring, where a stream position modulo the capacity gives
 * the slot. Put moves the bounds from_ and to_, and Get checks each position against them.
 */
#include "music/sound_history.h"

#include <algorithm>

namespace powapon {

SoundHistory::SoundHistory(int frames) : capacity_(frames), frames_(std::size_t(frames) * 2 * ChannelSynth::kSets) {}

void SoundHistory::Put(std::int64_t at, const float* const planes[2 * ChannelSynth::kSets], int frames) {
  // The bounds describe one unbroken stretch, so a jump forgets the old one.
  if (at != to_) from_ = to_ = at;
  for (int i = 0; i < frames; ++i) {
    float* frame = &frames_[std::size_t((at + i) % capacity_) * 2 * ChannelSynth::kSets];
    for (int plane = 0; plane < 2 * ChannelSynth::kSets; ++plane) frame[plane] = planes[plane][i];
  }
  to_ = at + frames;
  // With a capacity of 100, adding 30 frames to 0..100 leaves 30..130.
  from_ = std::max(from_, to_ - capacity_);
}

void SoundHistory::Get(std::int64_t at, int set, float* interleaved, int frames) const {
  for (int i = 0; i < frames; ++i) {
    const std::int64_t frame = at + i;
    const bool kept = frame >= from_ && frame < to_;
    const float* sound = &frames_[std::size_t(frame % capacity_) * 2 * ChannelSynth::kSets + 2 * std::size_t(set)];
    interleaved[2 * i] = kept ? sound[0] : 0.0F;
    interleaved[2 * i + 1] = kept ? sound[1] : 0.0F;
  }
}

void SoundHistory::Clear() { from_ = to_ = 0; }

}  // namespace powapon
