#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "music/audio_output.h"
#include "music/media_player.h"
#include "music/play_reports.h"
#include "music/sound_font.h"
#include "music/synth_engine.h"
#include "music/tune_file.h"

namespace powapon {

struct FluidPlayerSetup {
  // Where the General MIDI SoundFont is looked for.
  std::string soundFontFolder = kSoundFontFolder;
  // The audio outputs to try, in order, at the first Open that needs one.
  std::vector<AudioDevice> outputs = DesktopAudioDevices();
  // No audio output at all: the caller renders the sound with Render (tests, fuzzing).
  bool renderedByCaller = false;
};

// mid_p played through FluidSynth. The synthesizer, its audio output and the SoundFont come with
// the first Open; the SoundFont loads on a thread of its own so that the window is not held back,
// and a tune asked for meanwhile starts from its beginning once it is in. Completion reports are
// queued to the thread that created the player and delivered by its event loop, never called from
// the audio thread; destroying the player drops the reports still queued.
class FluidMediaPlayer final : public TMediaPlayer {
 public:
  explicit FluidMediaPlayer(FluidPlayerSetup setup = {});
  // Stops the audio output first, so no audio thread outlives the player.
  ~FluidMediaPlayer() override;

  void Open() override;
  void Play() override;
  void Stop() override;

  // When the caller renders: the next frames of sound (silence before the first Open), and a
  // wait for the SoundFont so that rendering starts with the tune.
  void Render(int frames, float* left, float* right);
  bool WaitForSoundFont();

 private:
  void Close();
  void OpenDevice();
  // Queues a report to the user-interface thread.
  void Post(TMPNotifyValues value);
  // The engine's word on a play, from whichever thread it comes.
  void OnOutcome(std::uint64_t playId, PlayOutcome outcome);

  FluidPlayerSetup setup_;
  QObject reportTarget_;
  PlayReports reports_;
  std::shared_ptr<const Tune> tune_;
  std::unique_ptr<SynthEngine> engine_;
  std::unique_ptr<AudioOutput> output_;
};

}  // namespace powapon
