#include "music/music_stream.h"

#include <algorithm>
#include <utility>

#include "music/background_play.h"

namespace powapon {
namespace {

constexpr int kBlock = BackgroundPlay::kSynthBlock;
// How long the reverb of a set taken back rings on (some 30 dB down at first).
constexpr int kEffectsRingFrames = static_cast<int>(BackgroundPlay::kSampleRate / 2);
// Long enough to take back everything an output holds ahead of the listener.
constexpr int kHistoryFrames = BackgroundPlay::kBufferFrames + 32768;
static_assert(kHistoryFrames > BackgroundPlay::kBufferFrames + MusicStream::kMostFrames);

}  // namespace

MusicStream::MusicStream(Notice notice, const Wakeup* wakeup) : notice_(std::move(notice)), wakeup_(wakeup) {}

MusicStream::~MusicStream() = default;

void MusicStream::Open(std::shared_ptr<const Tune> tune) {
  {
    std::lock_guard lock(mutex_);
    Silence();
    ForgetPlay();
    tune_ = std::move(tune);
    Want(Restart::Plain);
  }
  Finish(true);
}

void MusicStream::Close() {
  {
    std::lock_guard lock(mutex_);
    Silence();
    ForgetPlay();
    tune_.reset();
    Want(Restart::Plain);
  }
  Finish(true);
}

void MusicStream::Play(std::uint64_t playId) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (!tune_) {
      return;
    } else if (failed_) {
      outcomes_.push_back({playId, PlayOutcome::Failed});
    } else if (round_ && !stopped_ && !endHeard_) {
      // Still running (or its end not heard yet): the newer request gets the outcome.
      playId_ = playId;
    } else if (AwaitingRepeatLocked()) {
      // The repeat: the round rendered ahead is the one asked for.
      round_ = std::move(ahead_.front());
      ahead_.pop_front();
      ended_ = round_->End() <= rendered_;
      endHeard_ = false;
      due_.reset();
      if (ended_) due_ = ReportAt(*round_);
      playId_ = playId;
      wake = ended_;
    } else {
      if (round_ && stopped_) {
        resume_ = true;
      } else {
        Silence();
        round_.reset();
        startAt_ = 0;
      }
      ahead_.clear();
      stopped_ = ended_ = endHeard_ = false;
      due_.reset();
      playId_ = playId;
      Want(Restart::Plain);
      wake = true;
    }
  }
  Finish(wake);
}

void MusicStream::Stop() {
  {
    std::lock_guard lock(mutex_);
    playId_.reset();
    due_.reset();
    startAt_.reset();
    resume_ = false;
    ahead_.clear();
    if (round_) stopped_ = true;
    Silence();
    Want(Restart::Plain);
  }
  Finish(true);
}

bool MusicStream::AwaitingRepeat() const {
  std::lock_guard lock(mutex_);
  return AwaitingRepeatLocked();
}

void MusicStream::DropRepeat() {
  {
    std::lock_guard lock(mutex_);
    if (!AwaitingRepeatLocked()) return;
    // The ringing set is heard alone until a round ahead took it over again; every set a round
    // ahead played falls silent in the synthesizer.
    tailSet_ = round_->Set();
    ringUntil_.reset();
    for (const TuneRound& round : ahead_) {
      if (round.Set() == tailSet_ && !ringUntil_) ringUntil_ = round.Start();
      if (synth_) synth_->Reset(round.Set(), true);
      quietUntil_[round.Set()] = rendered_ + kEffectsRingFrames;
    }
    ahead_.clear();
    Want(Restart::TailOnly);
  }
  Finish(true);
}

void MusicStream::Attach(std::unique_ptr<ChannelSynth> synth) {
  std::lock_guard lock(mutex_);
  synth_ = std::move(synth);
  synth_->SilenceAll();
  history_ = std::make_unique<SoundHistory>(kHistoryFrames);
  planes_.assign(std::size_t(2 * ChannelSynth::kSets * kMostFrames), 0.0F);
}

void MusicStream::Fail() {
  {
    std::lock_guard lock(mutex_);
    failed_ = true;
    if (playId_) outcomes_.push_back({*playId_, PlayOutcome::Failed});
    ForgetPlay();
  }
  Finish(false);
}

void MusicStream::Retry() {
  std::lock_guard lock(mutex_);
  failed_ = false;
}

bool MusicStream::RestartWanted() const {
  std::lock_guard lock(mutex_);
  return restart_ != Restart::None;
}

void MusicStream::Restarted(std::int64_t at) {
  std::lock_guard lock(mutex_);
  const Restart restart = std::exchange(restart_, Restart::None);
  if (restart == Restart::TailOnly && at < rendered_) {
    replayTo_ = rendered_;
    written_ = at;
    return;
  }
  replayTo_.reset();
  written_ = rendered_ = at;
  if (history_) history_->Clear();
  if (round_ && (stopped_ || resume_) && !stoppedAt_) {
    // Where the listener was when the play stopped, on a block of the round.
    stoppedAt_ = std::clamp(at - round_->Start(), std::int64_t{0}, round_->Length()) / kBlock * kBlock;
  }
  if (resume_) {
    startAt_ = *stoppedAt_ < round_->Length() ? *stoppedAt_ : 0;
    resume_ = false;
  }
  if (startAt_ && synth_) {
    round_.emplace(tune_, 0, at - *startAt_);
    round_->SkipTo(*startAt_, *synth_);
    startAt_.reset();
    stoppedAt_.reset();
  }
}

int MusicStream::Fill(float* interleaved, int frames) {
  int filled = 0;
  {
    std::lock_guard lock(mutex_);
    if (restart_ != Restart::None || !synth_) return 0;
    if (replayTo_) {
      filled = static_cast<int>(std::min<std::int64_t>(frames, *replayTo_ - written_));
      const auto ringing =
          static_cast<int>(std::clamp<std::int64_t>(ringUntil_.value_or(*replayTo_) - written_, 0, filled));
      history_->Get(written_, tailSet_, interleaved, ringing);
      std::fill(interleaved + 2 * ringing, interleaved + 2 * filled, 0.0F);
      written_ += filled;
      if (written_ == *replayTo_) replayTo_.reset();
    }
    if (!replayTo_) {
      const int rendering = std::min(frames - filled, kMostFrames) / kBlock * kBlock;
      Render(interleaved + 2 * filled, rendering);
      filled += rendering;
    }
  }
  Finish(false);
  return filled;
}

void MusicStream::Heard(std::int64_t upTo) {
  {
    std::lock_guard lock(mutex_);
    if (!due_ || *due_ > upTo) return;
    due_.reset();
    endHeard_ = true;
    if (playId_) outcomes_.push_back({*playId_, PlayOutcome::ReachedEnd});
    playId_.reset();
  }
  Finish(false);
}

std::optional<std::int64_t> MusicStream::NextDue() const {
  std::lock_guard lock(mutex_);
  return due_;
}

void MusicStream::Silence() {
  if (synth_) synth_->SilenceAll();
  std::fill(std::begin(quietUntil_), std::end(quietUntil_), 0);
}

void MusicStream::ForgetPlay() {
  round_.reset();
  ahead_.clear();
  playId_.reset();
  due_.reset();
  startAt_.reset();
  stoppedAt_.reset();
  resume_ = stopped_ = ended_ = endHeard_ = false;
}

void MusicStream::Want(Restart restart) {
  if (restart_ != Restart::Plain) restart_ = restart;
  if (restart == Restart::Plain) replayTo_.reset();
}

// Sends what falls at `at` and notes the ends that come there. At the end of the last round the
// next starts ahead, until the listener has heard the end of the round asked for and no repeat
// came.
void MusicStream::Advance(std::int64_t at) {
  if (!round_ || stopped_) return;
  if (!ended_) {
    round_->SendUntil(at, *synth_);
    if (at >= round_->End()) {
      ended_ = true;
      due_ = ReportAt(*round_);
    }
  }
  for (TuneRound& round : ahead_) round.SendUntil(at, *synth_);
  const TuneRound& last = ahead_.empty() ? *round_ : ahead_.back();
  if (ended_ && at >= last.End() && !(endHeard_ && ahead_.empty()) && ahead_.size() < kMostRoundsAhead) {
    StartAhead(last.End());
    ahead_.back().SendUntil(at, *synth_);
  }
}

void MusicStream::StartAhead(std::int64_t at) {
  const int set = 1 - (ahead_.empty() ? *round_ : ahead_.back()).Set();
  synth_->Reset(set, false);
  ahead_.emplace_back(tune_, set, at);
}

std::int64_t MusicStream::ReportAt(const TuneRound& round) const {
  return std::max(round.Start(), round.End() - BackgroundPlay::kReportAheadFrames);
}

std::int64_t MusicStream::NextChange(std::int64_t at, std::int64_t end) const {
  std::int64_t next = end;
  const auto consider = [&](const TuneRound& round) {
    if (round.NextAt() > at) next = std::min(next, round.NextAt());
  };
  if (round_ && !stopped_) {
    if (!ended_) consider(*round_);
    for (const TuneRound& round : ahead_) consider(round);
  }
  return std::max(next, at + kBlock);
}

void MusicStream::Render(float* interleaved, int frames) {
  float* planes[2 * ChannelSynth::kSets];
  for (int i = 0; i < 2 * ChannelSynth::kSets; ++i) planes[i] = &planes_[std::size_t(i) * kMostFrames];
  const std::int64_t end = rendered_ + frames;
  for (std::int64_t at = rendered_; at < end;) {
    Advance(at);
    const int span = static_cast<int>(NextChange(at, end) - at);
    synth_->Render(span, planes);
    history_->Put(at, planes, span);
    for (int i = 0; i < span; ++i) {
      const float heard0 = at + i >= quietUntil_[0] ? 1.0F : 0.0F;
      const float heard1 = at + i >= quietUntil_[1] ? 1.0F : 0.0F;
      interleaved[2 * i] = heard0 * planes[0][i] + heard1 * planes[2][i];
      interleaved[2 * i + 1] = heard0 * planes[1][i] + heard1 * planes[3][i];
    }
    interleaved += 2 * span;
    for (float*& plane : planes) plane += span;
    at += span;
  }
  rendered_ = written_ = end;
}

bool MusicStream::AwaitingRepeatLocked() const { return round_ && !stopped_ && endHeard_ && !ahead_.empty(); }

void MusicStream::Finish(bool wake) {
  std::vector<Outcome> outcomes;
  {
    std::lock_guard lock(mutex_);
    outcomes.swap(outcomes_);
  }
  if (wake && wakeup_) wakeup_->Ring();
  for (const Outcome& outcome : outcomes) {
    if (notice_) notice_(outcome.playId, outcome.outcome);
  }
}

}  // namespace powapon
