/*
 * Plays music against simulated time and measures what came out. Listening moves time forward in
 * steps, either through the simulated output or, while there is none, by counting silent frames,
 * and posted reports can run after each step. Reports are stamped with that time as they arrive,
 * and the measurements take the same seconds, turned into sample indexes of the sound heard so
 * far.
 */
#include "music/offline_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "music/play_music.h"

namespace powapon::testing {
namespace {

std::unique_ptr<CallQueue> NewQueue(FakeCallQueue*& kept) {
  auto queue = std::make_unique<FakeCallQueue>();
  kept = queue.get();
  return queue;
}

}  // namespace

// queue_ and libraries_ are declared before player, so their null initializers have already run
// when building the player fills queue_; declared after it, they would wipe the pointer again.
OfflinePlayer::OfflinePlayer(std::string programFolder, std::string soundFontFolder)
    : player(NewQueue(queue_),
             FluidPlayerSetup{std::move(soundFontFolder),
                              {{OutputChoice::Kind::SoundServer, ""}},
                              WatchedSoundLibraries::Maker(WatchedSoundLibraries::Play::HandedToTheTest, libraries_)}),
      programFolder_(std::move(programFolder)) {
  player.OnNotify = [this] {
    // Recorded before mid_pNotify runs, so a report that its handling leads to lands behind this
    // one.
    heard.push_back({player.NotifyValue(), Now()});
    mid_pNotify(player, formVisible);
  };
}

void OfflinePlayer::PlayMusic(const std::string& Name) {
  powapon::PlayMusic(player, programFolder_, Name);
  // Once there is an output or the libraries are known, a later play leaves its posted calls to
  // Listen or DeliverReports.
  if (output_ || libraries_) return;
  queue_->RunPosted();
  if (!libraries_) return;
  if (SoundSource* source = libraries_->WaitForSource()) {
    output_ = std::make_unique<SimulatedOutput>(*source, silence_);
  } else {
    // The SoundFont would not load: the play's failure is on its way from the music's thread.
    queue_->WaitForPost(std::chrono::seconds(20));
  }
}

void OfflinePlayer::Listen(double seconds) {
  // Time moves in whole steps: a request shorter than half a step rounds to none.
  const auto steps = std::lround(seconds * kSampleRate / kStep);
  for (long i = 0; i < steps; ++i) {
    if (output_) {
      output_->Step();
    } else {
      silence_ += kStep;
    }
    if (deliverReports) DeliverReports();
  }
}

void OfflinePlayer::DeliverReports() { queue_->RunPosted(); }

double OfflinePlayer::Now() const {
  return static_cast<double>(output_ ? Sound().size() : std::size_t(silence_)) / kSampleRate;
}

const std::vector<float>& OfflinePlayer::Sound() const {
  static const std::vector<float> kNone;
  return output_ ? output_->Heard() : kNone;
}

long OfflinePlayer::Underruns() const { return output_ ? output_->Underruns() : 0; }

double OfflinePlayer::Loudness(double from, double to) const {
  const auto& sound = Sound();
  const auto first = static_cast<std::size_t>(std::max(0L, std::lround(from * kSampleRate)));
  const auto last = std::min(sound.size(), static_cast<std::size_t>(std::max(0L, std::lround(to * kSampleRate))));
  if (first >= last) return 0;
  double sum = 0;
  for (std::size_t i = first; i < last; ++i) sum += double(sound[i]) * sound[i];
  return std::sqrt(sum / static_cast<double>(last - first));
}

// Windows start 10 ms apart. If none fits between the times, the result stays 1e9.
double OfflinePlayer::QuietestStretch(double from, double to, double window) const {
  double quietest = 1e9;
  for (double at = from; at + window <= to; at += 0.01) quietest = std::min(quietest, Loudness(at, at + window));
  return quietest;
}

double OfflinePlayer::Peak() const {
  double peak = 0;
  for (const float sample : Sound()) peak = std::max(peak, std::abs(double(sample)));
  return peak;
}

// Normalized correlation, so volume does not matter: {1, 2} against {2, 4} gives 10 / sqrt(5 * 20)
// = 1. A stretch running past the sound gives 0.
double OfflinePlayer::Likeness(double first, double second, double seconds) const {
  const auto& sound = Sound();
  const auto a = std::size_t(std::lround(first * kSampleRate));
  const auto b = std::size_t(std::lround(second * kSampleRate));
  const auto n = std::size_t(std::lround(seconds * kSampleRate));
  if (std::max(a, b) + n > sound.size()) return 0;
  double product = 0, energyA = 0, energyB = 0;
  for (std::size_t i = 0; i < n; ++i) {
    product += double(sound[a + i]) * sound[b + i];
    energyA += double(sound[a + i]) * sound[a + i];
    energyB += double(sound[b + i]) * sound[b + i];
  }
  // The tiny term keeps two silent stretches from dividing zero by zero; they give 0.
  return product / std::sqrt(energyA * energyB + 1e-30);
}

// The two thresholds keep a wavering note from counting twice. With level 0.2, steps of 0.3, 0.1,
// 0.25, 0.04, 0.3 give onsets at the first and last only.
std::vector<double> OfflinePlayer::Onsets(double level) const {
  std::vector<double> onsets;
  bool loud = false;
  const auto& sound = Sound();
  for (std::size_t at = 0; at + kStep <= sound.size(); at += kStep) {
    const double rms = Loudness(double(at) / kSampleRate, double(at + kStep) / kSampleRate);
    if (!loud && rms > level) {
      onsets.push_back(static_cast<double>(at) / kSampleRate);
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

}  // namespace powapon::testing
