#include "music/fluid_media_player.h"

#include <QMetaObject>
#include <algorithm>
#include <stdexcept>
#include <utility>

namespace powapon {

FluidMediaPlayer::FluidMediaPlayer(FluidPlayerSetup setup) : setup_(std::move(setup)) {}

FluidMediaPlayer::~FluidMediaPlayer() {
  output_.reset();
  engine_.reset();
}

void FluidMediaPlayer::Open() {
  Close();
  auto tune = std::make_shared<const Tune>(ReadTune(FileName));
  OpenDevice();
  tune_ = std::move(tune);
}

void FluidMediaPlayer::Play() {
  if (!tune_) throw std::runtime_error("no device open");
  const PlayReports::Begun begun = reports_.Begin();
  if (begun.superseded) Post(*begun.superseded);
  engine_->Play(tune_, begun.id);
}

void FluidMediaPlayer::Stop() {
  if (!tune_) throw std::runtime_error("no device open");
  engine_->Stop();
  if (auto aborted = reports_.Cut()) Post(*aborted);
}

void FluidMediaPlayer::Render(int frames, float* left, float* right) {
  if (engine_) {
    engine_->Render(frames, left, right);
  } else {
    std::fill(left, left + frames, 0.0F);
    std::fill(right, right + frames, 0.0F);
  }
}

bool FluidMediaPlayer::WaitForSoundFont() { return engine_ && engine_->WaitForSoundFont(); }

void FluidMediaPlayer::Close() {
  if (!tune_) return;
  engine_->Close();
  tune_.reset();
  if (auto aborted = reports_.Cut()) Post(*aborted);
}

// The synthesizer and its output are made once and kept; an output that could not be had is
// tried again at the next Open, and a SoundFont that failed to load fails every Open after it.
void FluidMediaPlayer::OpenDevice() {
  if (engine_ && engine_->SoundFontFailed()) throw std::runtime_error("the SoundFont cannot be loaded");
  if (engine_ && (output_ || setup_.renderedByCaller)) return;
  const auto soundFont = FindSoundFont(setup_.soundFontFolder);
  if (!soundFont) throw std::runtime_error("no SoundFont");
  if (!engine_) {
    engine_ = std::make_unique<SynthEngine>(
        [this](std::uint64_t playId, PlayOutcome outcome) { OnOutcome(playId, outcome); });
  }
  if (!setup_.renderedByCaller) {
    output_ = AudioOutput::Open(*engine_, setup_.outputs);
    if (!output_) throw std::runtime_error("no audio output");
  }
  engine_->LoadSoundFont(*soundFont);
}

void FluidMediaPlayer::Post(TMPNotifyValues value) {
  QMetaObject::invokeMethod(&reportTarget_, [this, value] { Report(value); }, Qt::QueuedConnection);
}

void FluidMediaPlayer::OnOutcome(std::uint64_t playId, PlayOutcome outcome) {
  QMetaObject::invokeMethod(
      &reportTarget_,
      [this, playId, outcome] {
        if (auto value = reports_.Resolve(playId, outcome)) Report(*value);
      },
      Qt::QueuedConnection);
}

}  // namespace powapon
