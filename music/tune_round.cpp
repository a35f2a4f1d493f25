/*
 * Walks a tune's messages in order with one index, next_, and sends them to the synthesizer on the
 * round's channel set. SendUntil carries the index on from where it stands, while SkipTo starts it
 * again from the first message.
 */
#include "music/tune_round.h"

#include <algorithm>
#include <utility>

#include "music/background_play.h"

namespace powapon {

TuneRound::TuneRound(std::shared_ptr<const Tune> tune, int set, std::int64_t start)
    : tune_(std::move(tune)), set_(set), start_(start) {}

std::int64_t TuneRound::OnBlock(std::int64_t frame) {
  constexpr int kBlock = BackgroundPlay::kSynthBlock;
  // Halves go up: were a block 64 frames, 31 would fall on 0 and 32 on 64.
  return (frame + kBlock / 2) / kBlock * kBlock;
}

std::int64_t TuneRound::Length() const {
  // At least one block, so that even a very short tune ends after it starts.
  return std::max<std::int64_t>(OnBlock(tune_->score.length), BackgroundPlay::kSynthBlock);
}

std::int64_t TuneRound::NextAt() const {
  const auto& events = tune_->score.events;
  if (next_ >= events.size()) return End();
  return std::min(End(), start_ + OnBlock(events[next_].frame));
}

void TuneRound::SendUntil(std::int64_t frame, ChannelSynth& synth) {
  const auto& events = tune_->score.events;
  // Capped at End as in NextAt, so a message timed past the round's end is still sent once frame
  // reaches End.
  while (next_ < events.size() && std::min(End(), start_ + OnBlock(events[next_].frame)) <= frame) {
    synth.Send(set_, events[next_++], tune_->score);
  }
}

void TuneRound::SkipTo(std::int64_t position, ChannelSynth& synth) {
  const auto& events = tune_->score.events;
  for (next_ = 0; next_ < events.size() && OnBlock(events[next_].frame) < position; ++next_) {
    const int kind = events[next_].status & 0xF0;
    // 0x80 is note off and 0x90 note on, whatever the channel in the low four bits.
    if (kind != 0x80 && kind != 0x90) synth.Send(set_, events[next_], tune_->score);
  }
}

}  // namespace powapon
