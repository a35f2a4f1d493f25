/*
 * Turns a play's messages into stereo frames for the output and keeps count of where that output
 * stands. The state in flow_ decides what Fill hands on: freshly rendered sound, a tail copied
 * from the history, or nothing while a restart is awaited or the output rests. Calls that drop
 * sound leave a restart pending; the output sees it through RestartWanted and calls Restarted,
 * which picks the next state. While a tail is replayed, written_ runs behind rendered_; otherwise
 * Render moves both together.
 */
#include "music/stream_renderer.h"

#include <algorithm>
#include <utility>

#include "music/background_play.h"
#include "music/sound_source.h"

namespace powapon {
namespace {

constexpr int kBlock = BackgroundPlay::kSynthBlock;
// How long the reverb of a set taken back rings on (some 30 dB down at first).
constexpr int kEffectsRingFrames = static_cast<int>(BackgroundPlay::kSampleRate / 2);
// Long enough to take back everything an output holds ahead of the listener.
constexpr int kHistoryFrames = RenderedPlay::kMostFramesAhead;
static_assert(kHistoryFrames > BackgroundPlay::kBufferFrames + SoundSource::kMostFrames);

}  // namespace

void StreamRenderer::Attach(std::unique_ptr<ChannelSynth> synth) {
  synth_ = std::move(synth);
  synth_->SilenceAll();
  history_ = std::make_unique<SoundHistory>(kHistoryFrames);
  planes_.assign(std::size_t(2 * ChannelSynth::kSets * SoundSource::kMostFrames), 0.0F);
}

void StreamRenderer::WantRestart() { flow_ = AwaitingRestart{}; }

void StreamRenderer::Cut() {
  if (synth_) synth_->SilenceAll();
  WantRestart();
}

// The history is addressed by stream position, so frames kept from the lost output would answer to
// the new stream's numbers if they stayed.
void StreamRenderer::Lose() {
  Cut();
  written_ = rendered_ = heard_ = 0;
  if (history_) history_->Clear();
}

void StreamRenderer::RingOutAlone(const LoneRound& lone) {
  RingOut ringOut{};
  if (const RingOut* ringing = Ringing()) ringOut = *ringing;
  ringOut.until = lone.end + BackgroundPlay::kRingOutFrames;
  // Dropped sets are reset even when a plain restart is already pending, so the check of flow_
  // comes only after this loop.
  for (int set = 0; set < ChannelSynth::kSets; ++set) {
    if (!lone.dropped[std::size_t(set)]) continue;
    if (synth_) synth_->Reset(set, true);
    ringOut.quietUntil[std::size_t(set)] = rendered_ + kEffectsRingFrames;
  }
  // A plain restart is not turned into one that keeps the tail.
  if (std::holds_alternative<AwaitingRestart>(flow_)) return;
  flow_ = AwaitingTailRestart{{lone.set, lone.takenOverAt}, ringOut};
}

bool StreamRenderer::RestartWanted() const {
  return std::holds_alternative<AwaitingRestart>(flow_) || std::holds_alternative<AwaitingTailRestart>(flow_);
}

void StreamRenderer::Restarted(std::int64_t at, RenderedPlay& play) {
  // With at = 1000 and rendered_ = 5000, frames 1000 to 4999 come from the history, and the
  // synthesizer, which already stands at 5000, goes on from there: only written_ moves back. When
  // the output restarts at or past rendered_, nothing is left to replay and the code below starts
  // from `at`.
  if (auto* wanted = std::get_if<AwaitingTailRestart>(&flow_); wanted && at < rendered_) {
    flow_ = ReplayingTail{wanted->tail, rendered_, wanted->ringOut};
    written_ = at;
    return;
  }
  RingOut ringOut{};
  if (const RingOut* ringing = Ringing()) ringOut = *ringing;
  if (const auto* wanted = std::get_if<AwaitingTailRestart>(&flow_)) ringOut = wanted->ringOut;
  written_ = rendered_ = at;
  if (history_) history_->Clear();
  play.Restarted(at, synth_.get());
  // Whatever rang before the restart is taken back with it.
  if (!play.UnderWay() && ringOut.until <= at) {
    flow_ = Resting{};
  } else {
    flow_ = Rendering{ringOut};
  }
}

int StreamRenderer::Fill(float* interleaved, int frames, RenderedPlay& play) {
  int filled = 0;
  if (const auto* replaying = std::get_if<ReplayingTail>(&flow_)) {
    filled = static_cast<int>(std::min<std::int64_t>(frames, replaying->replayTo - written_));
    ReplayTail(interleaved, filled);
  }
  if (auto* rendering = std::get_if<Rendering>(&flow_)) {
    std::int64_t most = std::min(frames - filled, SoundSource::kMostFrames);
    // Once nothing plays, only what still rings is rendered, to the block where it has rung out.
    if (!play.UnderWay()) {
      // Adding a block less one makes the rounding down below round up: if a block were 64 frames,
      // 100 frames left would give 163, then 128.
      most = std::min(most, std::max<std::int64_t>(rendering->ringOut.until - rendered_ + kBlock - 1, 0));
    }
    const int piece = static_cast<int>(most / kBlock * kBlock);
    Render(interleaved + 2 * filled, piece, play, rendering->ringOut);
    filled += piece;
  }
  return filled;
}

void StreamRenderer::Heard(std::int64_t upTo) { heard_ = std::max(heard_, upTo); }

void StreamRenderer::RestIfRungOut(const RenderedPlay& play) {
  const RingOut* ringing = Ringing();
  if (!play.UnderWay() && ringing && heard_ >= ringing->until) flow_ = Resting{};
}

std::optional<std::int64_t> StreamRenderer::RingsOutAt(const RenderedPlay& play) const {
  const RingOut* ringing = Ringing();
  if (play.UnderWay() || !ringing) return std::nullopt;
  return ringing->until;
}

const StreamRenderer::RingOut* StreamRenderer::Ringing() const {
  if (const auto* rendering = std::get_if<Rendering>(&flow_)) return &rendering->ringOut;
  if (const auto* replaying = std::get_if<ReplayingTail>(&flow_)) return &replaying->ringOut;
  return nullptr;
}

void StreamRenderer::Render(float* interleaved, int frames, RenderedPlay& play, RingOut& ringOut) {
  constexpr int kMost = SoundSource::kMostFrames;
  float* planes[2 * ChannelSynth::kSets];
  for (int i = 0; i < 2 * ChannelSynth::kSets; ++i) planes[i] = &planes_[std::size_t(i) * kMost];
  const std::int64_t end = rendered_ + frames;
  for (std::int64_t at = rendered_; at < end;) {
    // Messages due at `at` must reach the synthesizer before the frames they shape; the span then
    // runs to the next change or to `end`.
    play.SendUntil(at, *synth_);
    const int span = static_cast<int>(play.NextChange(at, end) - at);
    synth_->Render(span, planes);
    // The history gets both sets apart and unmuted, so that either can be replayed alone later;
    // quietUntil acts only on the mix below.
    history_->Put(at, planes, span);
    for (int i = 0; i < span; ++i) {
      const float heard0 = at + i >= ringOut.quietUntil[0] ? 1.0F : 0.0F;
      const float heard1 = at + i >= ringOut.quietUntil[1] ? 1.0F : 0.0F;
      interleaved[2 * i] = heard0 * planes[0][i] + heard1 * planes[2][i];
      interleaved[2 * i + 1] = heard0 * planes[1][i] + heard1 * planes[3][i];
    }
    interleaved += 2 * span;
    for (float*& plane : planes) plane += span;
    at += span;
  }
  rendered_ = written_ = end;
  // Pushed on with each piece while something plays, so the last value stands once the play is
  // over.
  if (play.UnderWay()) ringOut.until = end + BackgroundPlay::kRingOutFrames;
}

// The set of the round that rings out, up to where a dropped round took that set over; silence
// after it. Once the tail is handed on again, rendering goes on where it left off.
void StreamRenderer::ReplayTail(float* interleaved, int frames) {
  // A copy, because assigning flow_ at the end destroys the state it was read from.
  const auto replaying = std::get<ReplayingTail>(flow_);
  const Tail& tail = replaying.tail;
  // With ringUntil 3000, written_ 1000 and 4096 frames asked for, 2000 come from the history and
  // 2096 are silent; once written_ is past ringUntil the clamp gives 0.
  const auto ringing =
      static_cast<int>(std::clamp<std::int64_t>(tail.ringUntil.value_or(replaying.replayTo) - written_, 0, frames));
  history_->Get(written_, tail.set, interleaved, ringing);
  std::fill(interleaved + 2 * ringing, interleaved + 2 * frames, 0.0F);
  written_ += frames;
  // Equality is enough, since Fill never asks for frames beyond replayTo.
  if (written_ == replaying.replayTo) flow_ = Rendering{replaying.ringOut};
}

}  // namespace powapon
