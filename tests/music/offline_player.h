#pragma once

#include <string>
#include <vector>

#include "music/background_play.h"
#include "music/fluid_media_player.h"

namespace powapon::test {

// The real FluidSynth player with no audio output: the test renders its sound block by block, and
// the reports it queues are delivered by the event loop after each block, where mid_pNotify
// handles them as the window does. Time is counted in rendered frames.
class OfflinePlayer {
 public:
  static constexpr int kSampleRate = static_cast<int>(BackgroundPlay::kSampleRate);
  static constexpr int kBlock = 64;

  explicit OfflinePlayer(std::string programFolder, std::string soundFontFolder = kSoundFontFolder);

  FluidMediaPlayer player;
  // What mid_pNotify is told of the window.
  bool formVisible = true;
  // False: reports stay queued until DeliverReports.
  bool deliverReports = true;

  struct Heard {
    TMPNotifyValues value;
    double at;  // seconds of rendered sound
  };
  std::vector<Heard> heard;

  // PlayMusic on the player; the first time, waits for the SoundFont so that the sound starts
  // with the first rendered frame.
  void PlayMusic(const std::string& Name);
  void Render(double seconds);
  void DeliverReports();

  double Now() const { return static_cast<double>(blockLoudness_.size()) * kBlock / kSampleRate; }
  // Root-mean-square level of the sound between two times.
  double Loudness(double from, double to) const;
  // The level of the quietest stretch of `window` seconds between two times.
  double QuietestStretch(double from, double to, double window) const;
  double Peak() const { return peak_; }
  // Where the sound rises above `level` after having fallen below a quarter of it.
  std::vector<double> Onsets(double level) const;
  std::vector<double> ReportTimes(TMPNotifyValues value) const;
  int Count(TMPNotifyValues value) const { return static_cast<int>(ReportTimes(value).size()); }

 private:
  std::string programFolder_;
  std::vector<double> blockLoudness_;  // mean square of each block
  double peak_ = 0;
};

}  // namespace powapon::test
