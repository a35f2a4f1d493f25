#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "support/private_sound_server.h"

namespace powapon::testing {

// What reaches the null sink's monitor, recorded by parec as it comes: mono floats at `rate`, every
// piece stamped with the time it arrived, so that a sound in the recording can be put on the clock.
class MonitorRecording {
 public:
  using Clock = std::chrono::steady_clock;

  MonitorRecording(const PrivateSoundServer& server, int rate);
  // Stops parec by its id.
  ~MonitorRecording();
  MonitorRecording(const MonitorRecording&) = delete;
  MonitorRecording& operator=(const MonitorRecording&) = delete;

  int Rate() const { return rate_; }
  // What has come so far.
  std::vector<float> Sound() const;
  double Seconds() const;
  // When the sample was heard: its piece arrived when its last sample had been played.
  Clock::time_point HeardAt(std::size_t sample) const;
  // The sample heard at that time.
  std::size_t SampleAt(Clock::time_point time) const;

 private:
  void Read();

  int rate_;
  pid_t pid_ = -1;
  int pipe_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<float> sound_;
  // The end of each piece, in samples, and when it arrived.
  std::vector<std::pair<std::size_t, Clock::time_point>> arrivals_;
};

}  // namespace powapon::testing
