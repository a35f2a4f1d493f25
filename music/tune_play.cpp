#include "music/tune_play.h"

#include <algorithm>
#include <utility>

#include "music/background_play.h"

namespace powapon {
namespace {

constexpr int kBlock = BackgroundPlay::kSynthBlock;

// Where the end of a round is reported: a moment before it is heard.
std::int64_t ReportAt(const TuneRound& round) {
  return std::max(round.Start(), round.End() - BackgroundPlay::kReportAheadFrames);
}

}  // namespace

void TunePlay::Open(std::shared_ptr<const Tune> tune) {
  state_ = Idle{};
  tune_ = std::move(tune);
}

void TunePlay::Close() {
  state_ = Idle{};
  tune_.reset();
}

TunePlay::Handed TunePlay::Play(std::uint64_t playId, std::int64_t rendered, std::int64_t heard) {
  if (!tune_) return Handed::Kept;
  if (device_ == Device::Failed) {
    outcomes_.push_back({playId, PlayOutcome::Failed});
    return Handed::Kept;
  }
  if (auto* starting = std::get_if<Starting>(&state_)) {
    starting->playId = playId;
    return Handed::Kept;
  }
  if (auto* playing = std::get_if<Playing>(&state_)) {
    playing->playId = playId;
    return Handed::Kept;
  }
  if (auto* ending = std::get_if<Ending>(&state_)) {
    // Its end is not heard yet: the newer request gets the outcome.
    ending->playId = playId;
    return Handed::Kept;
  }
  if (auto* reported = std::get_if<EndReported>(&state_)) {
    // The repeat: the round rendered ahead is the one asked for.
    std::deque<TuneRound>& ahead = reported->rounds.ahead;
    TuneRound next = std::move(ahead.front());
    ahead.pop_front();
    if (next.End() > rendered) {
      state_ = Playing{std::move(next), playId};
      return Handed::Kept;
    }
    const std::int64_t due = ReportAt(next);
    state_ = Ending{{std::move(next), std::move(ahead)}, playId, due};
    // An end the listener has passed already is reported at once; the output need not wake for it.
    ReportIfHeard(heard);
    return std::holds_alternative<EndReported>(state_) ? Handed::Kept : Handed::KeptWakingTheOutput;
  }
  std::optional<Stopped> resumes;
  if (auto* stopped = std::get_if<Stopped>(&state_)) resumes = std::move(*stopped);
  const Handed handed = resumes ? Handed::Dropped : Handed::Cut;
  state_ = Starting{playId, std::move(resumes)};
  return handed;
}

void TunePlay::Stop() {
  if (auto* starting = std::get_if<Starting>(&state_)) {
    state_ = starting->resumes ? State(std::move(*starting->resumes)) : State(Idle{});
  } else if (auto* playing = std::get_if<Playing>(&state_)) {
    state_ = Stopped{std::move(playing->round), std::nullopt};
  } else if (Rounds* rounds = RenderedToTheEnd()) {
    state_ = Stopped{std::move(rounds->asked), std::nullopt};
  }
}

std::optional<std::uint64_t> TunePlay::AwaitingRepeat() const {
  if (const auto* reported = std::get_if<EndReported>(&state_)) return reported->playId;
  return std::nullopt;
}

std::optional<LoneRound> TunePlay::DropRepeat() {
  const auto* reported = std::get_if<EndReported>(&state_);
  if (!reported) return std::nullopt;
  LoneRound lone{reported->rounds.asked.Set(), std::nullopt, {}, reported->rounds.asked.End()};
  for (const TuneRound& round : reported->rounds.ahead) {
    if (round.Set() == lone.set && !lone.takenOverAt) lone.takenOverAt = round.Start();
    lone.dropped[std::size_t(round.Set())] = true;
  }
  state_ = Idle{};
  return lone;
}

void TunePlay::Attach() { device_ = Device::Attached; }

void TunePlay::Fail() {
  device_ = Device::Failed;
  std::optional<std::uint64_t> waiting;
  if (const auto* starting = std::get_if<Starting>(&state_)) waiting = starting->playId;
  if (const auto* playing = std::get_if<Playing>(&state_)) waiting = playing->playId;
  if (const auto* ending = std::get_if<Ending>(&state_)) waiting = ending->playId;
  if (waiting) outcomes_.push_back({*waiting, PlayOutcome::Failed});
  state_ = Idle{};
}

void TunePlay::Retry() { device_ = Device::Awaited; }

void TunePlay::Lose() {
  if (const auto* playing = std::get_if<Playing>(&state_)) {
    state_ = Starting{playing->playId, std::nullopt};
  } else if (const auto* ending = std::get_if<Ending>(&state_)) {
    state_ = Starting{ending->playId, std::nullopt};
  } else if (std::holds_alternative<EndReported>(state_)) {
    state_ = Idle{};
  }
  if (Stopped* stopped = WhereStopped(); stopped && !stopped->at) stopped->at = 0;
}

void TunePlay::ReportIfHeard(std::int64_t heard) {
  auto* ending = std::get_if<Ending>(&state_);
  if (!ending || ending->due > heard) return;
  outcomes_.push_back({ending->playId, PlayOutcome::ReachedEnd});
  // With no round ahead yet (it starts at the next block), there is none for a repeat to take
  // over: the play has rung out, and a Play starts it again.
  if (ending->rounds.ahead.empty()) {
    state_ = Idle{};
  } else {
    state_ = EndReported{std::move(ending->rounds), ending->playId};
  }
}

std::optional<std::int64_t> TunePlay::EndDue() const {
  if (const auto* ending = std::get_if<Ending>(&state_)) return ending->due;
  return std::nullopt;
}

void TunePlay::Restarted(std::int64_t at, ChannelSynth* synth) {
  NoteWhereStopped(at);
  if (const auto* starting = std::get_if<Starting>(&state_); starting && synth && Attached()) {
    Start(*starting, at, *synth);
  }
}

// Sends what falls at `at` and notes the end of the round asked for when it comes. From that end
// on, the next round starts ahead at the end of the last, until the play stops or its repeat is
// dropped, as far ahead as the output's buffer and one Fill reach, however short the rounds.
void TunePlay::SendUntil(std::int64_t at, ChannelSynth& synth) {
  if (auto* playing = std::get_if<Playing>(&state_)) {
    playing->round.SendUntil(at, synth);
    if (at < playing->round.End()) return;
    const std::int64_t due = ReportAt(playing->round);
    state_ = Ending{{std::move(playing->round), {}}, playing->playId, due};
  }
  Rounds* rounds = RenderedToTheEnd();
  if (!rounds) return;
  // Rounds that ended before `at` have sent everything.
  for (auto round = rounds->ahead.rbegin(); round != rounds->ahead.rend() && round->End() >= at; ++round) {
    round->SendUntil(at, synth);
  }
  for (;;) {
    const TuneRound& last = rounds->ahead.empty() ? rounds->asked : rounds->ahead.back();
    if (at < last.End() || last.End() - rounds->asked.End() >= kMostFramesAhead) return;
    StartAhead(*rounds, last.End(), synth);
    rounds->ahead.back().SendUntil(at, synth);
  }
}

// The rounds of a tune without a single message send nothing where they start, so many of them
// are rendered in one piece.
std::int64_t TunePlay::NextChange(std::int64_t at, std::int64_t end) const {
  std::int64_t next = end;
  const bool withoutMessages = tune_ && tune_->score.events.empty();
  const auto consider = [&](const TuneRound& round) {
    if (round.NextAt() > at && !withoutMessages) next = std::min(next, round.NextAt());
  };
  if (const auto* playing = std::get_if<Playing>(&state_)) consider(playing->round);
  if (const Rounds* rounds = RenderedToTheEnd()) {
    for (auto round = rounds->ahead.rbegin(); round != rounds->ahead.rend() && round->End() > at; ++round) {
      consider(*round);
    }
  }
  return std::max(next, at + kBlock);
}

bool TunePlay::UnderWay() const {
  return !std::holds_alternative<Idle>(state_) && !std::holds_alternative<Stopped>(state_);
}

TunePlay::Stopped* TunePlay::WhereStopped() {
  if (auto* starting = std::get_if<Starting>(&state_); starting && starting->resumes) return &*starting->resumes;
  return std::get_if<Stopped>(&state_);
}

// A stopped play learns where the listener was from the restart after the stop.
void TunePlay::NoteWhereStopped(std::int64_t at) {
  Stopped* stopped = WhereStopped();
  if (!stopped || stopped->at) return;
  const TuneRound& round = stopped->round;
  stopped->at = std::clamp(at - round.Start(), std::int64_t{0}, round.Length()) / kBlock * kBlock;
}

// The round starts at `at`, from its beginning or from where the play it resumes stopped (unless
// that was its end): the messages before that point that set the channels up are sent at once.
void TunePlay::Start(const Starting& starting, std::int64_t at, ChannelSynth& synth) {
  std::int64_t from = 0;
  if (starting.resumes && *starting.resumes->at < starting.resumes->round.Length()) from = *starting.resumes->at;
  const std::uint64_t playId = starting.playId;
  TuneRound round(tune_, 0, at - from);
  round.SkipTo(from, synth);
  state_ = Playing{std::move(round), playId};
}

void TunePlay::StartAhead(Rounds& rounds, std::int64_t at, ChannelSynth& synth) {
  const int set = 1 - (rounds.ahead.empty() ? rounds.asked : rounds.ahead.back()).Set();
  synth.Reset(set, false);
  rounds.ahead.emplace_back(tune_, set, at);
}

const TunePlay::Rounds* TunePlay::RenderedToTheEnd() const {
  if (const auto* ending = std::get_if<Ending>(&state_)) return &ending->rounds;
  if (const auto* reported = std::get_if<EndReported>(&state_)) return &reported->rounds;
  return nullptr;
}

TunePlay::Rounds* TunePlay::RenderedToTheEnd() { return const_cast<Rounds*>(std::as_const(*this).RenderedToTheEnd()); }

}  // namespace powapon
