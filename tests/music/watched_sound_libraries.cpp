/*
 * Stands between the player and the linked libraries and tells the waiting test how opening went.
 * Settle records one outcome under mutex_: the source once the output runs, or null once the
 * output or the synthesizer fails.
 */
#include "music/watched_sound_libraries.h"

#include <poll.h>

#include <stdexcept>
#include <utility>

namespace powapon::testing {

class WatchedSoundLibraries::Output final : public SoundOutput {
 public:
  Output(WatchedSoundLibraries& libraries, std::unique_ptr<SoundOutput> real)
      : libraries_(libraries), real_(std::move(real)) {}

  void Run(SoundSource& source, const Wakeup& wakeup, const std::atomic<bool>& quit) override {
    libraries_.Settle(&source);
    if (real_) return real_->Run(source, wakeup, quit);
    // With no real output, this loop only holds the music's thread, so that the test can play the
    // source. The poll has no time limit: setting quit must come with a ring of the wakeup to be
    // noticed.
    while (!quit.load()) {
      pollfd rung{wakeup.Fd(), POLLIN, 0};
      if (::poll(&rung, 1, -1) > 0) wakeup.Clear();
    }
  }

 private:
  WatchedSoundLibraries& libraries_;
  std::unique_ptr<SoundOutput> real_;
};

SoundSource* WatchedSoundLibraries::WaitForSource(std::chrono::seconds limit) {
  std::unique_lock lock(mutex_);
  // gaveUp_ tells a failure from an outcome still to come, as source_ is null in both; a failure
  // thus ends the wait at once.
  settled_.wait_for(lock, limit, [this] { return gaveUp_ || source_; });
  return source_;
}

std::unique_ptr<SoundOutput> WatchedSoundLibraries::OpenOutput(const OutputChoice& choice, const Wakeup& wakeup,
                                                               const std::atomic<bool>& quit) {
  std::unique_ptr<SoundOutput> real;
  if (play_ == Play::ByTheOutput) {
    real = linked_->OpenOutput(choice, wakeup, quit);
    if (!real) {
      Settle(nullptr);
      return nullptr;
    }
  }
  return std::make_unique<Output>(*this, std::move(real));
}

std::unique_ptr<ChannelSynth> WatchedSoundLibraries::MakeSynth(const std::string& soundFont) {
  try {
    return linked_->MakeSynth(soundFont);
  } catch (const std::runtime_error&) {
    // Wakes the test, then lets the player see the same exception.
    Settle(nullptr);
    throw;
  }
}

void WatchedSoundLibraries::Settle(SoundSource* source) {
  {
    std::lock_guard lock(mutex_);
    source_ = source;
    gaveUp_ = !source;
  }
  settled_.notify_all();
}

}  // namespace powapon::testing
