#include "music/music_service.h"

#include <pthread.h>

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
  quit_ = true;
  wakeup_.Ring();
  thread_.join();
}

MusicService::State MusicService::Now() const {
  std::lock_guard lock(mutex_);
  return state_;
}

bool MusicService::WaitForSynth() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return state_ != State::Starting; });
  return state_ == State::Playing;
}

void MusicService::Run(std::vector<OutputChoice> outputs, std::string soundFont) {
  // Named, so that a look at the process's threads tells the music's apart.
  pthread_setname_np(pthread_self(), "music");
  std::unique_ptr<SoundOutput> output;
  for (const OutputChoice& choice : outputs) {
    if (quit_) return Become(State::NoOutput);
    if ((output = libraries_.OpenOutput(choice, wakeup_, quit_))) break;
  }
  if (!outputs.empty() && !output) {
    stream_.Fail();
    return Become(State::NoOutput);
  }
  try {
    stream_.Attach(libraries_.MakeSynth(soundFont));
  } catch (const std::runtime_error&) {
    stream_.Fail();
    return Become(State::NoSoundFont);
  }
  Become(State::Playing);
  if (!output) return;
  output->Run(stream_, wakeup_, quit_);
  if (!quit_) {
    stream_.Fail();
    Become(State::OutputLost);
  }
}

void MusicService::Become(State state) {
  {
    std::lock_guard lock(mutex_);
    state_ = state;
  }
  changed_.notify_all();
}

}  // namespace powapon
