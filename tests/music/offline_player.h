#pragma once

#include <memory>
#include <string>
#include <vector>

#include "music/background_play.h"
#include "music/fluid_media_player.h"
#include "music/simulated_output.h"
#include "music/watched_sound_libraries.h"
#include "support/fake_call_queue.h"

namespace powapon::testing {

// The real player, its synthesizer and its stream, played through a simulated sound server in the
// test's own time (SimulatedOutput, with the program's own buffer sizes). The reports it posts are
// run after every step of 64 frames, where mid_pNotify handles them as the window does. Time is
// what the listener has heard, in seconds.
class OfflinePlayer {
 public:
  static constexpr int kSampleRate = static_cast<int>(BackgroundPlay::kSampleRate);
  static constexpr int kStep = SimulatedOutput::kStep;

  explicit OfflinePlayer(std::string programFolder, std::string soundFontFolder = kSoundFontFolder);

 private:
  // The player's queue and its sound libraries, which the player owns; the libraries once the
  // music's thread has asked for them.
  FakeCallQueue* queue_ = nullptr;
  WatchedSoundLibraries* libraries_ = nullptr;

 public:
  FluidMediaPlayer player;
  // What mid_pNotify is told of the window.
  bool formVisible = true;
  // False: reports stay queued until DeliverReports.
  bool deliverReports = true;

  struct Heard {
    TMPNotifyValues value;
    double at;  // seconds heard
  };
  std::vector<Heard> heard;

  // PlayMusic on the player; the first time, starts the music's thread (the call the player has
  // posted for it) and waits for the SoundFont, so that the sound starts with the listening.
  void PlayMusic(const std::string& Name);
  void Listen(double seconds);
  void DeliverReports();

  double Now() const;
  const std::vector<float>& Sound() const;
  long Underruns() const;
  // Root-mean-square level of what was heard between two times.
  double Loudness(double from, double to) const;
  // The level of the quietest stretch of `window` seconds between two times.
  double QuietestStretch(double from, double to, double window) const;
  double Peak() const;
  // How alike two stretches of what was heard are: 1 when they are the same sound.
  double Likeness(double first, double second, double seconds) const;
  // Where the sound rises above `level` (over a step) after having fallen below a quarter of it.
  std::vector<double> Onsets(double level) const;
  std::vector<double> ReportTimes(TMPNotifyValues value) const;
  int Count(TMPNotifyValues value) const { return static_cast<int>(ReportTimes(value).size()); }

 private:
  std::string programFolder_;
  std::unique_ptr<SimulatedOutput> output_;
  // Time that passed before there was an output to hear (no SoundFont, say).
  long silence_ = 0;
};

}  // namespace powapon::testing
