#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "music/sound_libraries.h"
#include "support/fake_channel_synth.h"

namespace powapon::testing {

// Sound libraries whose outputs the test loses and lets open again, and whose synthesizer writes
// down what it is sent. Each output pulls the source a piece at a time, heard at once, and notes
// where it first heard sound. The test waits for what it needs with WaitUntil.
class ScriptedSoundLibraries final : public SoundLibraries {
 public:
  using Clock = std::chrono::steady_clock;

  struct Attempt {
    OutputChoice::Kind kind;
    Clock::time_point at;
  };
  // What the outputs opened so far heard, in order.
  struct Played {
    std::int64_t frames = 0;
    std::int64_t firstSound = -1;  // the frame of the first sound, -1 before any
  };

  // The state below is read under Lock().
  std::vector<Attempt> attempts;
  std::vector<Played> played;
  int synthsMade = 0;
  FakeChannelSynth* synth = nullptr;
  // Whether an attempt at an output succeeds.
  bool outputsOpen = true;

  std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }
  // Waits, at most `limit`, until `done` holds (asked under the lock); whether it does.
  bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, done);
  }
  // The output that plays now returns from Run as a lost one does.
  void LoseOutput() { lose_ = true; }
  void Allow(bool open) {
    std::lock_guard lock(mutex_);
    outputsOpen = open;
  }

  std::unique_ptr<SoundOutput> OpenOutput(const OutputChoice& choice, const Wakeup&,
                                          const std::atomic<bool>&) override {
    std::lock_guard lock(mutex_);
    attempts.push_back({choice.kind, Clock::now()});
    changed_.notify_all();
    if (!outputsOpen) return nullptr;
    played.emplace_back();
    return std::make_unique<Output>(*this, played.size() - 1);
  }
  std::unique_ptr<ChannelSynth> MakeSynth(const std::string&) override {
    std::lock_guard lock(mutex_);
    ++synthsMade;
    auto made = std::make_unique<FakeChannelSynth>();
    synth = made.get();
    return made;
  }

 private:
  class Output final : public SoundOutput {
   public:
    Output(ScriptedSoundLibraries& libraries, std::size_t index) : libraries_(libraries), index_(index) {}
    void Run(SoundSource& source, const Wakeup& wakeup, const std::atomic<bool>& quit) override;

   private:
    ScriptedSoundLibraries& libraries_;
    std::size_t index_;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> lose_{false};
};

}  // namespace powapon::testing
