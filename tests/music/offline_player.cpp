#include "music/offline_player.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "music/play_music.h"

namespace powapon::test {
namespace {

void EnsureApplication() {
  static int argc = 1;
  static char name[] = "music-test";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

}  // namespace

OfflinePlayer::OfflinePlayer(std::string programFolder, std::string soundFontFolder)
    : player(FluidPlayerSetup{std::move(soundFontFolder), {}, true}), programFolder_(std::move(programFolder)) {
  EnsureApplication();
  player.OnNotify = [this] {
    heard.push_back({player.NotifyValue(), Now()});
    mid_pNotify(player, formVisible);
  };
}

void OfflinePlayer::PlayMusic(const std::string& Name) {
  powapon::PlayMusic(player, programFolder_, Name);
  player.WaitForSoundFont();
}

void OfflinePlayer::Render(double seconds) {
  float left[kBlock];
  float right[kBlock];
  const auto blocks = std::lround(seconds * kSampleRate / kBlock);
  for (long i = 0; i < blocks; ++i) {
    player.Render(kBlock, left, right);
    double sum = 0;
    for (int j = 0; j < kBlock; ++j) {
      sum += left[j] * left[j] + right[j] * right[j];
      peak_ = std::max({peak_, std::abs(static_cast<double>(left[j])), std::abs(static_cast<double>(right[j]))});
    }
    blockLoudness_.push_back(sum / (2 * kBlock));
    if (deliverReports) DeliverReports();
  }
}

void OfflinePlayer::DeliverReports() { QCoreApplication::processEvents(); }

double OfflinePlayer::Loudness(double from, double to) const {
  const auto first = static_cast<std::size_t>(std::max(0L, std::lround(from * kSampleRate / kBlock)));
  const auto last = std::min(blockLoudness_.size(), static_cast<std::size_t>(std::lround(to * kSampleRate / kBlock)));
  if (first >= last) return 0;
  double sum = 0;
  for (std::size_t i = first; i < last; ++i) sum += blockLoudness_[i];
  return std::sqrt(sum / static_cast<double>(last - first));
}

double OfflinePlayer::QuietestStretch(double from, double to, double window) const {
  double quietest = 1e9;
  for (double at = from; at + window <= to; at += 0.01) quietest = std::min(quietest, Loudness(at, at + window));
  return quietest;
}

std::vector<double> OfflinePlayer::Onsets(double level) const {
  std::vector<double> onsets;
  bool loud = false;
  for (std::size_t i = 0; i < blockLoudness_.size(); ++i) {
    const double rms = std::sqrt(blockLoudness_[i]);
    if (!loud && rms > level) {
      onsets.push_back(static_cast<double>(i) * kBlock / kSampleRate);
      loud = true;
    } else if (loud && rms < level / 4) {
      loud = false;
    }
  }
  return onsets;
}

std::vector<double> OfflinePlayer::ReportTimes(TMPNotifyValues value) const {
  std::vector<double> times;
  for (const Heard& report : heard) {
    if (report.value == value) times.push_back(report.at);
  }
  return times;
}

}  // namespace powapon::test
