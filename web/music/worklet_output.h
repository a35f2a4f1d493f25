#pragma once

#include <cstdint>
#include <vector>

#include "music/sound_source.h"

namespace powapon {

// The music's output in the browser's audio thread: the graph asks for a short piece of sound (a
// render quantum) at a time. Positions count the frames handed to the graph. The source renders a
// little further ahead than a round's end is reported before it is heard, so that the report comes
// on time; a restart drops what waits in the queue. Once the source is at rest nothing is rendered
// and the graph gets silence.
class WorkletOutput {
 public:
  explicit WorkletOutput(SoundSource& source);

  // Fills the graph's next `frames` frames; false when they are all silence from a source at rest.
  bool Pull(float* left, float* right, int frames);
  // The source is to go on from where the listener is, with what is queued dropped (a synthesizer
  // came in, and a play that waited for it starts).
  void Restart();
  // The graph stopped and goes on again as a new stream: positions start again at 0 (the browser
  // suspended the context; the stream was told it lost its output).
  void Lose();

 private:
  void Queue(int frames);

  SoundSource& source_;
  std::int64_t position_ = 0;
  std::vector<float> queued_;  // interleaved stereo, from the position on
};

}  // namespace powapon
