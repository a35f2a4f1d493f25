#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "music/channel_synth.h"
#include "music/tune_file.h"

namespace powapon {

// One round of a tune on one channel set, placed on the stream: its messages fall on the
// synthesizer block nearest their time from the round's start, and it lasts a whole number of
// blocks.
class TuneRound {
 public:
  TuneRound(std::shared_ptr<const Tune> tune, int set, std::int64_t start);

  int Set() const { return set_; }
  std::int64_t Start() const { return start_; }
  std::int64_t Length() const;
  std::int64_t End() const { return start_ + Length(); }
  // Where the next message falls, or End when every message has been sent.
  std::int64_t NextAt() const;
  // Sends every message that falls at or before frame.
  void SendUntil(std::int64_t frame, ChannelSynth& synth);
  // Goes on `position` frames into the round: the messages before it that set the channels up are
  // sent at once, the notes left out.
  void SkipTo(std::int64_t position, ChannelSynth& synth);

  // The frame where a time of the score falls: the block nearest it.
  static std::int64_t OnBlock(std::int64_t frame);

 private:
  std::shared_ptr<const Tune> tune_;
  int set_;
  std::int64_t start_;
  std::size_t next_ = 0;
};

}  // namespace powapon
