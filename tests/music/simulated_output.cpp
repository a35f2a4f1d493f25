/*
 * Each step serves the source first, a restart before any refill, and then moves kStep frames from
 * the buffer through the card to the listener. written_ follows the source's own count of frames:
 * it grows by what Fill gives and shrinks by what a restart drops. Less what is still queued, it
 * is the position reported as heard.
 */
#include "music/simulated_output.h"

#include <algorithm>

#include "music/background_play.h"

namespace powapon::testing {
namespace {

constexpr long kBlockFrames = 65536 / 4;

}  // namespace

SimulatedOutput::SimulatedOutput(SoundSource& source, long silence)
    : source_(source), card_(2 * kCardFrames, 0.0F), heard_(std::size_t(silence), 0.0F) {
  source_.Restarted(0);
}

void SimulatedOutput::Step() {
  const long buffered = static_cast<long>(buffer_.size() / 2);
  if (source_.RestartWanted()) {
    buffer_.clear();
    // The dropped frames will not be heard, so the source goes on counting from the last frame the
    // card took.
    written_ -= buffered;
    first_ = true;
    source_.Restarted(written_);
  }
  if (source_.AtRest()) {
    corked_ = true;
  } else if (first_) {
    Write(BackgroundPlay::kFirstFrames);
  } else {
    const long missing = BackgroundPlay::kBufferFrames - static_cast<long>(buffer_.size() / 2);
    // Rounds down to whole blocks of 16384 frames: 40000 missing would ask for 32768.
    if (missing >= BackgroundPlay::kRefillFrames) Write(missing / kBlockFrames * kBlockFrames);
  }

  for (int i = 0; i < 2 * kStep; ++i) {
    if (corked_) {
      card_.push_back(0.0F);
    } else if (buffer_.empty()) {
      card_.push_back(0.0F);
      if (i % 2 == 0) ++underruns_;
    } else {
      card_.push_back(buffer_.front());
      buffer_.pop_front();
    }
  }
  for (int i = 0; i < kStep; ++i) {
    heard_.push_back((card_[0] + card_[1]) / 2);
    card_.pop_front();
    card_.pop_front();
  }
  // What was written before the buffer and the card's share has been heard.
  const std::int64_t heardUpTo = written_ - static_cast<std::int64_t>((buffer_.size() + card_.size()) / 2);
  source_.Heard(heardUpTo);
}

void SimulatedOutput::Write(long frames) {
  std::vector<float> sound(2 * std::size_t(std::max(frames, 1L)));
  long done = 0;
  while (done < frames) {
    const int filled = source_.Fill(sound.data() + 2 * done, static_cast<int>(frames - done));
    if (filled == 0) break;
    done += filled;
  }
  buffer_.insert(buffer_.end(), sound.begin(), sound.begin() + 2 * done);
  written_ += done;
  // A fill that gave nothing leaves first_ set, so a later step asks for the first piece again.
  if (done > 0) first_ = corked_ = false;
}

}  // namespace powapon::testing
