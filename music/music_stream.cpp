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
// How far past the end of the round asked for the rounds after it are rendered: all that the
// output holds ahead of the listener, and more.
constexpr std::int64_t kMostFramesAhead = kHistoryFrames;

// Where the end of a round is reported: a moment before it is heard.
std::int64_t ReportAt(const TuneRound& round) {
  return std::max(round.Start(), round.End() - BackgroundPlay::kReportAheadFrames);
}

}  // namespace

MusicStream::MusicStream(Notice notice, const Wakeup* wakeup) : notice_(std::move(notice)), wakeup_(wakeup) {}

MusicStream::~MusicStream() = default;

void MusicStream::Open(std::shared_ptr<const Tune> tune) {
  {
    std::lock_guard lock(mutex_);
    Silence();
    play_ = Idle{};
    tune_ = std::move(tune);
    Want(Flow::RestartWanted);
  }
  Finish(true);
}

void MusicStream::Close() {
  {
    std::lock_guard lock(mutex_);
    Silence();
    play_ = Idle{};
    tune_.reset();
    Want(Flow::RestartWanted);
  }
  Finish(true);
}

void MusicStream::Play(std::uint64_t playId) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (!tune_) return;
    if (device_ == Device::Failed) {
      outcomes_.push_back({playId, PlayOutcome::Failed});
    } else if (auto* starting = std::get_if<Starting>(&play_)) {
      starting->playId = playId;
    } else if (auto* playing = std::get_if<Playing>(&play_)) {
      playing->playId = playId;
    } else if (auto* ending = std::get_if<Ending>(&play_)) {
      // Its end is not heard yet: the newer request gets the outcome.
      ending->playId = playId;
    } else if (auto* reported = std::get_if<EndReported>(&play_)) {
      // The repeat: the round rendered ahead is the one asked for.
      std::deque<TuneRound>& ahead = reported->rounds.ahead;
      TuneRound next = std::move(ahead.front());
      ahead.pop_front();
      if (next.End() <= rendered_) {
        const std::int64_t due = ReportAt(next);
        play_ = Ending{{std::move(next), std::move(ahead)}, playId, due};
        // An end the listener has passed already is reported at once; the output need not wake
        // for it.
        ReportIfHeard();
        wake = !std::holds_alternative<EndReported>(play_);
      } else {
        play_ = Playing{std::move(next), playId};
      }
    } else {
      std::optional<Stopped> resumes;
      if (auto* stopped = std::get_if<Stopped>(&play_)) {
        resumes = std::move(*stopped);
      } else {
        Silence();
      }
      play_ = Starting{playId, std::move(resumes)};
      Want(Flow::RestartWanted);
      wake = true;
    }
  }
  Finish(wake);
}

void MusicStream::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (auto* starting = std::get_if<Starting>(&play_)) {
      play_ = starting->resumes ? PlayState(std::move(*starting->resumes)) : PlayState(Idle{});
    } else if (auto* playing = std::get_if<Playing>(&play_)) {
      play_ = Stopped{std::move(playing->round), std::nullopt};
    } else if (Rounds* rounds = RenderedToTheEnd()) {
      play_ = Stopped{std::move(rounds->asked), std::nullopt};
    }
    Silence();
    Want(Flow::RestartWanted);
  }
  Finish(true);
}

std::optional<std::uint64_t> MusicStream::AwaitingRepeat() const {
  std::lock_guard lock(mutex_);
  if (const auto* reported = std::get_if<EndReported>(&play_)) return reported->playId;
  return std::nullopt;
}

void MusicStream::DropRepeat() {
  {
    std::lock_guard lock(mutex_);
    const auto* reported = std::get_if<EndReported>(&play_);
    if (!reported) return;
    // The ringing set is heard alone until a round ahead took it over again; every set a round
    // ahead played falls silent in the synthesizer.
    tail_ = Tail{reported->rounds.asked.Set(), std::nullopt, 0};
    bool dropped[ChannelSynth::kSets] = {};
    for (const TuneRound& round : reported->rounds.ahead) {
      if (round.Set() == tail_.set && !tail_.ringUntil) tail_.ringUntil = round.Start();
      dropped[round.Set()] = true;
    }
    for (int set = 0; set < ChannelSynth::kSets; ++set) {
      if (!dropped[set]) continue;
      if (synth_) synth_->Reset(set, true);
      quietUntil_[set] = rendered_ + kEffectsRingFrames;
    }
    ringsUntil_ = reported->rounds.asked.End() + BackgroundPlay::kRingOutFrames;
    play_ = Idle{};
    Want(Flow::TailRestartWanted);
  }
  Finish(true);
}

void MusicStream::Attach(std::unique_ptr<ChannelSynth> synth) {
  std::lock_guard lock(mutex_);
  synth_ = std::move(synth);
  synth_->SilenceAll();
  history_ = std::make_unique<SoundHistory>(kHistoryFrames);
  planes_.assign(std::size_t(2 * ChannelSynth::kSets * kMostFrames), 0.0F);
  device_ = Device::Attached;
}

void MusicStream::Fail() {
  {
    std::lock_guard lock(mutex_);
    device_ = Device::Failed;
    std::optional<std::uint64_t> waiting;
    if (const auto* starting = std::get_if<Starting>(&play_)) waiting = starting->playId;
    if (const auto* playing = std::get_if<Playing>(&play_)) waiting = playing->playId;
    if (const auto* ending = std::get_if<Ending>(&play_)) waiting = ending->playId;
    if (waiting) outcomes_.push_back({*waiting, PlayOutcome::Failed});
    play_ = Idle{};
  }
  Finish(false);
}

void MusicStream::Retry() {
  std::lock_guard lock(mutex_);
  device_ = Device::Awaited;
}

void MusicStream::Lose() {
  std::lock_guard lock(mutex_);
  Silence();
  if (const auto* playing = std::get_if<Playing>(&play_)) {
    play_ = Starting{playing->playId, std::nullopt};
  } else if (const auto* ending = std::get_if<Ending>(&play_)) {
    play_ = Starting{ending->playId, std::nullopt};
  } else if (std::holds_alternative<EndReported>(play_)) {
    play_ = Idle{};
  }
  Stopped* stopped = std::get_if<Stopped>(&play_);
  if (auto* starting = std::get_if<Starting>(&play_); starting && starting->resumes) stopped = &*starting->resumes;
  if (stopped && !stopped->at) stopped->at = 0;
  flow_ = Flow::RestartWanted;
  tail_ = Tail{};
  written_ = rendered_ = heard_ = 0;
  if (history_) history_->Clear();
}

bool MusicStream::RestartWanted() const {
  std::lock_guard lock(mutex_);
  return flow_ == Flow::RestartWanted || flow_ == Flow::TailRestartWanted;
}

void MusicStream::Restarted(std::int64_t at) {
  std::lock_guard lock(mutex_);
  const Flow flow = std::exchange(flow_, Flow::Rendering);
  if (flow == Flow::TailRestartWanted && at < rendered_) {
    flow_ = Flow::ReplayingTail;
    tail_.replayTo = rendered_;
    written_ = at;
    return;
  }
  written_ = rendered_ = at;
  if (history_) history_->Clear();
  NoteWhereStopped(at);
  if (const auto* starting = std::get_if<Starting>(&play_); starting && device_ == Device::Attached) {
    Start(*starting, at);
  }
  // Whatever rang before the restart is taken back with it.
  if (!Sounding() && ringsUntil_ <= at) flow_ = Flow::Silent;
}

int MusicStream::Fill(float* interleaved, int frames) {
  int filled = 0;
  {
    std::lock_guard lock(mutex_);
    if (device_ != Device::Attached || flow_ == Flow::RestartWanted || flow_ == Flow::TailRestartWanted ||
        flow_ == Flow::Silent) {
      return 0;
    }
    if (flow_ == Flow::ReplayingTail) {
      filled = static_cast<int>(std::min<std::int64_t>(frames, tail_.replayTo - written_));
      ReplayTail(interleaved, filled);
    }
    if (flow_ == Flow::Rendering) {
      std::int64_t most = std::min(frames - filled, kMostFrames);
      // Once nothing plays, only what still rings is rendered, to the block where it has rung out.
      if (!Sounding()) most = std::min(most, std::max<std::int64_t>(ringsUntil_ - rendered_ + kBlock - 1, 0));
      const int rendering = static_cast<int>(most / kBlock * kBlock);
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
    heard_ = std::max(heard_, upTo);
    ReportIfHeard();
    FallSilentIfHeard();
  }
  Finish(false);
}

// The output is asked to look no sooner than a little after the last it said: the ends of rounds
// shorter than that are reported together, one after another as each repeat comes.
std::optional<std::int64_t> MusicStream::NextDue() const {
  std::lock_guard lock(mutex_);
  if (const auto* ending = std::get_if<Ending>(&play_)) {
    return std::max(ending->due, heard_ + BackgroundPlay::kReportGapFrames);
  }
  if (!Sounding() && (flow_ == Flow::Rendering || flow_ == Flow::ReplayingTail)) return ringsUntil_;
  return std::nullopt;
}

bool MusicStream::Silent() const {
  std::lock_guard lock(mutex_);
  return flow_ == Flow::Silent;
}

void MusicStream::Silence() {
  if (synth_) synth_->SilenceAll();
  std::fill(std::begin(quietUntil_), std::end(quietUntil_), 0);
  ringsUntil_ = 0;
}

bool MusicStream::Sounding() const {
  return !std::holds_alternative<Idle>(play_) && !std::holds_alternative<Stopped>(play_);
}

void MusicStream::ReportIfHeard() {
  auto* ending = std::get_if<Ending>(&play_);
  if (!ending || ending->due > heard_) return;
  outcomes_.push_back({ending->playId, PlayOutcome::ReachedEnd});
  // With no round ahead yet (it starts at the next block), there is none for a repeat to take
  // over: the play has rung out, and a Play starts it again.
  if (ending->rounds.ahead.empty()) {
    play_ = Idle{};
  } else {
    play_ = EndReported{std::move(ending->rounds), ending->playId};
  }
}

void MusicStream::FallSilentIfHeard() {
  if (!Sounding() && (flow_ == Flow::Rendering || flow_ == Flow::ReplayingTail) && heard_ >= ringsUntil_) {
    flow_ = Flow::Silent;
  }
}

void MusicStream::Want(Flow restart) {
  // A plain restart is not turned into one that keeps the tail.
  if (flow_ != Flow::RestartWanted) flow_ = restart;
}

// A stopped play learns where the listener was from the restart after the stop.
void MusicStream::NoteWhereStopped(std::int64_t at) {
  auto* stopped = std::get_if<Stopped>(&play_);
  if (auto* starting = std::get_if<Starting>(&play_); starting && starting->resumes) stopped = &*starting->resumes;
  if (!stopped || stopped->at) return;
  const TuneRound& round = stopped->round;
  stopped->at = std::clamp(at - round.Start(), std::int64_t{0}, round.Length()) / kBlock * kBlock;
}

// The round starts at `at`, from its beginning or from where the play it resumes stopped (unless
// that was its end): the messages before that point that set the channels up are sent at once.
void MusicStream::Start(const Starting& starting, std::int64_t at) {
  std::int64_t from = 0;
  if (starting.resumes && *starting.resumes->at < starting.resumes->round.Length()) from = *starting.resumes->at;
  const std::uint64_t playId = starting.playId;
  TuneRound round(tune_, 0, at - from);
  round.SkipTo(from, *synth_);
  play_ = Playing{std::move(round), playId};
}

// Sends what falls at `at` and notes the end of the round asked for when it comes. From that end
// on, the next round starts ahead at the end of the last, until the play stops or its repeat is
// dropped, as far ahead as the output's buffer and one Fill reach, however short the rounds.
void MusicStream::Advance(std::int64_t at) {
  if (auto* playing = std::get_if<Playing>(&play_)) {
    playing->round.SendUntil(at, *synth_);
    if (at < playing->round.End()) return;
    const std::int64_t due = ReportAt(playing->round);
    play_ = Ending{{std::move(playing->round), {}}, playing->playId, due};
  }
  Rounds* rounds = RenderedToTheEnd();
  if (!rounds) return;
  // Rounds that ended before `at` have sent everything.
  for (auto round = rounds->ahead.rbegin(); round != rounds->ahead.rend() && round->End() >= at; ++round) {
    round->SendUntil(at, *synth_);
  }
  for (;;) {
    const TuneRound& last = rounds->ahead.empty() ? rounds->asked : rounds->ahead.back();
    if (at < last.End() || last.End() - rounds->asked.End() >= kMostFramesAhead) return;
    StartAhead(*rounds, last.End());
    rounds->ahead.back().SendUntil(at, *synth_);
  }
}

void MusicStream::StartAhead(Rounds& rounds, std::int64_t at) {
  const int set = 1 - (rounds.ahead.empty() ? rounds.asked : rounds.ahead.back()).Set();
  synth_->Reset(set, false);
  rounds.ahead.emplace_back(tune_, set, at);
}

// Where the synthesizer is next sent something. The rounds of a tune without a single message
// send nothing where they start, so many of them are rendered in one piece.
std::int64_t MusicStream::NextChange(std::int64_t at, std::int64_t end) const {
  std::int64_t next = end;
  const bool withoutMessages = tune_ && tune_->score.events.empty();
  const auto consider = [&](const TuneRound& round) {
    if (round.NextAt() > at && !withoutMessages) next = std::min(next, round.NextAt());
  };
  if (const auto* playing = std::get_if<Playing>(&play_)) consider(playing->round);
  if (const Rounds* rounds = RenderedToTheEnd()) {
    for (auto round = rounds->ahead.rbegin(); round != rounds->ahead.rend() && round->End() > at; ++round) {
      consider(*round);
    }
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
  if (Sounding()) ringsUntil_ = end + BackgroundPlay::kRingOutFrames;
}

// The set of the round that rings out, up to where a dropped round took that set over; silence
// after it.
void MusicStream::ReplayTail(float* interleaved, int frames) {
  const auto ringing =
      static_cast<int>(std::clamp<std::int64_t>(tail_.ringUntil.value_or(tail_.replayTo) - written_, 0, frames));
  history_->Get(written_, tail_.set, interleaved, ringing);
  std::fill(interleaved + 2 * ringing, interleaved + 2 * frames, 0.0F);
  written_ += frames;
  if (written_ == tail_.replayTo) flow_ = Flow::Rendering;
}

const MusicStream::Rounds* MusicStream::RenderedToTheEnd() const {
  if (const auto* ending = std::get_if<Ending>(&play_)) return &ending->rounds;
  if (const auto* reported = std::get_if<EndReported>(&play_)) return &reported->rounds;
  return nullptr;
}

MusicStream::Rounds* MusicStream::RenderedToTheEnd() {
  return const_cast<Rounds*>(std::as_const(*this).RenderedToTheEnd());
}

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
