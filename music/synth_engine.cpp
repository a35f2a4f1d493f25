/*
 * Plays MIDI tunes through one FluidSynth synthesizer and passes on the outcome of plays. Play,
 * the loader thread and Render change the shared state under mutex_ and may leave a result in
 * outcome_; each takes it out before unlocking and delivers it afterwards, so the notice can take
 * the lock again. A play asked for while the font loads only records its tune, and the loader
 * starts the player. Time advances through Render: the player runs, and calls OnTick, inside
 * fluid_synth_process.
 */
#include "music/synth_engine.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "music/background_play.h"
#include "music/quiet_fluidsynth.h"

namespace powapon {

SynthEngine::SynthEngine(Notice notice) : notice_(std::move(notice)) {
  QuietFluidSynth();
  settings_ = new_fluid_settings();
  if (!settings_) throw std::runtime_error("no synthesizer settings");
  ApplyBackgroundPlaySettings(settings_);
  // The end of a tune is ours to handle: the player must not reset the synthesizer behind us.
  fluid_settings_setint(settings_, "player.reset-synth", 0);
}

SynthEngine::~SynthEngine() {
  // Joined before locking, because the loader needs the mutex to finish.
  if (loader_.joinable()) loader_.join();
  std::lock_guard lock(mutex_);
  DeletePlayer();
  if (synth_) delete_fluid_synth(synth_);
  delete_fluid_settings(settings_);
}

void SynthEngine::LoadSoundFont(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    // The state never returns to NotLoaded, so loader_ is assigned once at most and a failed load
    // is not tried again.
    if (font_ != FontState::NotLoaded) return;
    font_ = FontState::Loading;
  }
  loader_ = std::thread([this, path] {
    // Created and filled without the lock, so other calls are not held up by a slow load; synth_
    // is set only once the font is in.
    fluid_synth_t* synth = new_fluid_synth(settings_);
    if (synth && fluid_synth_sfload(synth, path.c_str(), 1) == FLUID_FAILED) {
      delete_fluid_synth(synth);
      synth = nullptr;
    }
    std::optional<Outcome> outcome;
    {
      std::lock_guard lock(mutex_);
      if (synth) {
        synth_ = synth;
        font_ = FontState::Loaded;
        if (tune_ && !stopped_ && !watch_->Over()) StartPlayer();
      } else {
        font_ = FontState::Failed;
        // Without a font the waiting play can never sound, so it is reported as done now.
        if (watch_ && !stopped_) NoteOutcome(watch_->OnPlayerDone());
      }
      outcome = std::exchange(outcome_, std::nullopt);
    }
    Deliver(outcome);
  });
}

bool SynthEngine::WaitForSoundFont() {
  if (loader_.joinable()) loader_.join();
  std::lock_guard lock(mutex_);
  return font_ == FontState::Loaded;
}

bool SynthEngine::SoundFontFailed() const {
  std::lock_guard lock(mutex_);
  return font_ == FontState::Failed;
}

void SynthEngine::Play(std::shared_ptr<const Tune> tune, std::uint64_t playId) {
  std::optional<Outcome> outcome;
  {
    std::lock_guard lock(mutex_);
    // Tunes are compared by pointer, so an equal tune in another object starts afresh.
    if (tune_ == tune && watch_ && !watch_->Over()) {
      watch_->Renew(playId);
      if (player_ && stopped_) fluid_player_play(player_);
      stopped_ = false;
    } else {
      DeletePlayer();
      tune_ = std::move(tune);
      watch_.emplace(playId, tune_->lastTick);
      stopped_ = false;
      if (font_ == FontState::Failed) {
        NoteOutcome(watch_->OnPlayerDone());
      } else if (synth_) {
        StartPlayer();
      }
    }
    outcome = std::exchange(outcome_, std::nullopt);
  }
  Deliver(outcome);
}

void SynthEngine::Stop() {
  std::lock_guard lock(mutex_);
  if (player_ && !stopped_) fluid_player_stop(player_);
  stopped_ = true;
}

void SynthEngine::Close() {
  std::lock_guard lock(mutex_);
  DeletePlayer();
  tune_.reset();
  watch_.reset();
  stopped_ = false;
  // Cuts the voices still ringing, which would otherwise sound on in the next renders.
  if (synth_) fluid_synth_system_reset(synth_);
}

void SynthEngine::Render(int frames, float* left, float* right) {
  // fluid_synth_process adds to its buffers, so they must start at zero; this is also the silence
  // heard while there is no synthesizer.
  std::fill(left, left + frames, 0.0F);
  std::fill(right, right + frames, 0.0F);
  std::optional<Outcome> outcome;
  {
    std::lock_guard lock(mutex_);
    if (!synth_) return;
    // Reverb and chorus are mixed into the same two channels.
    float* effects[] = {left, right, left, right};
    float* dry[] = {left, right};
    fluid_synth_process(synth_, frames, 4, effects, 2, dry);
    // A stopped player reaches the done state too, so stopped_ tells a pause from the tune's end.
    // A player exists only while watch_ is set.
    if (player_ && !stopped_ && fluid_player_get_status(player_) == FLUID_PLAYER_DONE) {
      NoteOutcome(watch_->OnPlayerDone());
    }
    outcome = std::exchange(outcome_, std::nullopt);
  }
  Deliver(outcome);
}

void SynthEngine::StartPlayer() {
  player_ = new_fluid_player(synth_);
  // The callback is set before playing starts, so no tick is missed. Any failure ends the play at
  // once.
  if (!player_ || fluid_player_set_tick_callback(player_, &SynthEngine::OnTick, this) != FLUID_OK ||
      fluid_player_add_mem(player_, tune_->bytes.data(), tune_->bytes.size()) != FLUID_OK ||
      fluid_player_play(player_) != FLUID_OK) {
    DeletePlayer();
    NoteOutcome(watch_->OnPlayerDone());
  }
}

void SynthEngine::DeletePlayer() {
  if (player_) delete_fluid_player(player_);
  player_ = nullptr;
}

void SynthEngine::NoteOutcome(std::optional<PlayOutcome> outcome) {
  // The id is stored along with the outcome, since another thread may renew the watch between
  // unlocking and delivery.
  if (outcome) outcome_ = Outcome{watch_->PlayId(), *outcome};
}

// Called by the player inside fluid_synth_process, with the lock held by Render.
int SynthEngine::OnTick(void* engine, int tick) {
  auto* self = static_cast<SynthEngine*>(engine);
  if (self->watch_ && !self->stopped_) self->NoteOutcome(self->watch_->OnTick(tick));
  return FLUID_OK;
}

void SynthEngine::Deliver(std::optional<Outcome> outcome) const {
  if (outcome && notice_) notice_(outcome->playId, outcome->outcome);
}

}  // namespace powapon
