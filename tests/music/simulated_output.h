#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "music/sound_source.h"

namespace powapon::testing {

// An output that plays a sound source as the sound server does, in the test's own time and with
// the program's own sizes: a buffer of BackgroundPlay::kBufferFrames, the first piece after every
// restart kFirstFrames long, refills in whole 64 kB blocks once kRefillFrames have played, and a
// sound card that takes the sound 20 ms ahead of the listener and cannot give it back. A restart
// drops the buffer but not what the card holds. While the source is at rest the stream is corked:
// the buffer is kept and the card plays silence, until the first write after the next restart.
// Everything the listener hears is kept, mixed to mono.
class SimulatedOutput {
 public:
  static constexpr int kStep = 64;
  static constexpr int kCardFrames = 441;

  // `silence` frames count as heard already, before the output's first.
  SimulatedOutput(SoundSource& source, long silence);

  // One step of 64 frames: a restart if the source wants one, a refill if the buffer wants one,
  // then 64 frames heard.
  void Step();

  const std::vector<float>& Heard() const { return heard_; }
  // Frames the card wanted while the buffer was empty.
  long Underruns() const { return underruns_; }
  bool Corked() const { return corked_; }

 private:
  void Write(long frames);

  SoundSource& source_;
  std::deque<float> buffer_;  // interleaved stereo, written and not yet taken by the card
  std::deque<float> card_;    // taken by the card, not yet heard
  std::int64_t written_ = 0;
  bool first_ = true;
  bool corked_ = false;
  std::vector<float> heard_;
  long underruns_ = 0;
};

}  // namespace powapon::testing
