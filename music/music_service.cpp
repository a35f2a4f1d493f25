#include "music/music_service.h"

#include <poll.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <utility>

namespace powapon {

MusicService::MusicService(MusicStream& stream, const Wakeup& wakeup, SoundLibraries& libraries,
                           std::vector<OutputChoice> outputs, std::string soundFont)
    : stream_(stream), wakeup_(wakeup), libraries_(libraries) {
  thread_ = std::thread(&MusicService::Run, this, std::move(outputs), std::move(soundFont));
}

MusicService::~MusicService() {
  // Set before the ring, so that a thread woken by it finds quit_ already true.
  quit_ = true;
  wakeup_.Ring();
  thread_.join();
}

MusicService::State MusicService::Now() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void MusicService::Run(std::vector<OutputChoice> outputs, std::string soundFont) {
  // Named, so that a look at the process's threads tells the music's apart.
  pthread_setname_np(pthread_self(), "music");
  std::unique_ptr<SoundOutput> output = OpenAny(outputs);
  if (quit_) return Become(State::NoOutput);
  // The state is told before the stream fails its play: whoever hears of the failure finds it.
  if (!output) {
    Become(State::NoOutput);
    return stream_.Fail();
  }
  try {
    stream_.Attach(libraries_.MakeSynth(soundFont));
  } catch (const std::runtime_error&) {
    Become(State::NoSoundFont);
    return stream_.Fail();
  }
  Become(State::Playing);
  while (output) {
    output->Run(stream_, wakeup_, quit_);
    if (quit_) return;
    output.reset();
    stream_.Lose();
    Become(State::Reconnecting);
    output = Reopen(outputs);
    if (output) Become(State::Playing);
  }
}

std::unique_ptr<SoundOutput> MusicService::OpenAny(const std::vector<OutputChoice>& outputs) {
  for (const OutputChoice& choice : outputs) {
    if (quit_) return nullptr;
    if (auto output = libraries_.OpenOutput(choice, wakeup_, quit_)) return output;
  }
  return nullptr;
}

std::unique_ptr<SoundOutput> MusicService::Reopen(const std::vector<OutputChoice>& outputs) {
  // Waits come before attempts: 250, 500, 1000, 2000, then 4000 ms each time.
  for (auto wait = kFirstRetry; Wait(wait); wait = std::min(2 * wait, kLongestRetry)) {
    if (auto output = OpenAny(outputs)) return output;
  }
  return nullptr;
}

// The wakeup also rings for every change the user-interface thread makes to the stream: those
// rings are taken and the wait goes on.
bool MusicService::Wait(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!quit_) {
    // Rounded up: 0.4 ms left polls for 1 ms, where rounding down would give a timeout of 0 and a
    // busy loop.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return true;
    pollfd rung{wakeup_.Fd(), POLLIN, 0};
    if (::poll(&rung, 1, static_cast<int>(left.count())) > 0) wakeup_.Clear();
  }
  return false;
}

void MusicService::Become(State state) {
  std::lock_guard lock(mutex_);
  state_ = state;
}

}  // namespace powapon
