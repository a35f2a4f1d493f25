#include "web/music/worklet_output.h"

#include <algorithm>

#include "music/background_play.h"
#include "music/sound_source.h"

namespace powapon {
namespace {

constexpr int kBlock = BackgroundPlay::kSynthBlock;
// How far ahead of the graph the source renders: the end of a round is known a little before it is
// due to be reported.
constexpr int kAheadFrames = BackgroundPlay::kReportAheadFrames + 4 * kBlock;
// What a render quantum renders beyond its own frames while the queue fills up after a restart,
// so that no quantum takes much longer than the others.
constexpr int kMostExtraFrames = 6 * kBlock;

}  // namespace

WorkletOutput::WorkletOutput(SoundSource& source) : source_(source) { source_.Restarted(0); }

void WorkletOutput::Restart() {
  queued_.clear();
  source_.Restarted(position_);
}

void WorkletOutput::Lose() {
  queued_.clear();
  position_ = 0;
  source_.Restarted(0);
}

void WorkletOutput::Queue(int frames) {
  const int wanted = std::min((frames + kBlock - 1) / kBlock * kBlock, SoundSource::kMostFrames);
  const std::size_t end = queued_.size();
  queued_.resize(end + std::size_t(2 * wanted));
  const int filled = source_.Fill(queued_.data() + end, wanted);
  queued_.resize(end + std::size_t(2 * filled));
}

bool WorkletOutput::Pull(float* left, float* right, int frames) {
  if (source_.RestartWanted()) Restart();
  const bool resting = source_.AtRest();
  // The quantum's own frames, and some more until the queue holds what the reports need.
  for (int budget = frames + kMostExtraFrames; !resting && budget > 0;) {
    const int queued = int(queued_.size() / 2);
    if (queued >= frames + kAheadFrames) break;
    Queue(std::min(frames + kAheadFrames - queued, budget));
    const int rendered = int(queued_.size() / 2) - queued;
    if (rendered == 0) break;
    budget -= rendered;
  }
  const int out = std::min(frames, int(queued_.size() / 2));
  for (int i = 0; i < out; ++i) {
    left[i] = queued_[std::size_t(2 * i)];
    right[i] = queued_[std::size_t(2 * i + 1)];
  }
  queued_.erase(queued_.begin(), queued_.begin() + 2 * out);
  std::fill(left + out, left + frames, 0.0F);
  std::fill(right + out, right + frames, 0.0F);
  position_ += frames;
  // Each position the source waits for is told once the graph has passed it.
  for (auto due = source_.NextDue(); due && *due <= position_;) {
    source_.Heard(*due);
    const auto next = source_.NextDue();
    if (next == due) break;
    due = next;
  }
  return !resting;
}

}  // namespace powapon
