#pragma once

#include <fluidsynth.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "music/play_watch.h"
#include "music/tune_file.h"

namespace powapon {

// One FluidSynth synthesizer with its SoundFont and the MIDI file player of the current tune.
// The user-interface thread plays, stops and closes; an audio output (or a test) renders. A mutex
// keeps the two apart, so no player is created or deleted while the synthesizer renders from it.
// Every play starts a fresh player from the beginning of its tune, so the notes of the previous
// round ring out instead of being cut off as a seek would.
class SynthEngine {
 public:
  // Each play's outcome, called from the rendering thread, the SoundFont loader, or the thread
  // that asked for the play; never with the engine's lock held.
  using Notice = std::function<void(std::uint64_t playId, PlayOutcome outcome)>;

  explicit SynthEngine(Notice notice);
  // Whatever renders from the engine must have stopped first.
  ~SynthEngine();
  SynthEngine(const SynthEngine&) = delete;
  SynthEngine& operator=(const SynthEngine&) = delete;

  // The settings an audio output is made from.
  fluid_settings_t* Settings() const { return settings_; }

  // Loads the SoundFont on a thread of its own, once; the sound stays silent until it is in, and a
  // play asked for meanwhile starts then from its beginning.
  void LoadSoundFont(const std::string& path);
  // Waits for the loader; true when the SoundFont is in.
  bool WaitForSoundFont();
  bool SoundFontFailed() const;

  // Plays the tune: a play that is running or stopped part-way goes on from where it is (the
  // newer request gets its outcome), anything else starts from the beginning.
  void Play(std::shared_ptr<const Tune> tune, std::uint64_t playId);
  // Stops the running play where it is; its notes are released and it reports nothing.
  void Stop();
  // Ends the current tune at once and forgets it.
  void Close();

  // Renders the next frames of stereo sound into left and right, overwriting them.
  void Render(int frames, float* left, float* right);

 private:
  enum class FontState { NotLoaded, Loading, Loaded, Failed };
  struct Outcome {
    std::uint64_t playId;
    PlayOutcome outcome;
  };

  // The members below are guarded by mutex_; these helpers expect it held.
  void StartPlayer();
  void DeletePlayer();
  void NoteOutcome(std::optional<PlayOutcome> outcome);
  static int OnTick(void* engine, int tick);

  void Deliver(std::optional<Outcome> outcome) const;

  Notice notice_;
  fluid_settings_t* settings_;
  std::thread loader_;

  mutable std::mutex mutex_;
  FontState font_ = FontState::NotLoaded;
  fluid_synth_t* synth_ = nullptr;
  fluid_player_t* player_ = nullptr;
  // The current tune and its play; player_ plays it once the SoundFont is in.
  std::shared_ptr<const Tune> tune_;
  std::optional<PlayWatch> watch_;
  bool stopped_ = false;
  // An outcome waiting to be delivered once the lock is released.
  std::optional<Outcome> outcome_;
};

}  // namespace powapon
