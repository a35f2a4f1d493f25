#pragma once

#include "music/score.h"

namespace powapon {

// The synthesizer as the music drives it: two sets of the sixteen MIDI channels, each heard on a
// stereo pair of its own, so that one round of a tune can ring out on one set while the next round
// starts on the other, and either can be heard alone.
class ChannelSynth {
 public:
  static constexpr int kSets = 2;

  virtual ~ChannelSynth() = default;

  // Sends a message of the score to its channel in the set.
  virtual void Send(int set, const ScoreEvent& event, const Score& score) = 0;
  // Puts the set's channels back as a fresh synthesizer has them. With silence, every sound of
  // the set ends at once; without, what still rings goes on.
  virtual void Reset(int set, bool silence) = 0;
  // Ends every sound of both sets at once, the ringing of their effects included, and puts every
  // channel back as a fresh synthesizer has it.
  virtual void SilenceAll() = 0;
  // Renders the next frames, a whole number of synthesizer blocks, overwriting the planes: the
  // left and right sound of set 0, then of set 1.
  virtual void Render(int frames, float* const planes[2 * kSets]) = 0;
};

}  // namespace powapon
