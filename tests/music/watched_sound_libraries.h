#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "music/sound_libraries.h"

namespace powapon::testing {

// The program's own libraries, linked in, with the test watching the music's thread: it learns
// whether the output and the synthesizer came, and is given the stream the output plays. Handed,
// the output plays nothing itself and the test plays the stream in its own time; otherwise the
// real output plays it. For a player with one output to try.
class WatchedSoundLibraries final : public SoundLibraries {
 public:
  enum class Play { ByTheOutput, HandedToTheTest };

  explicit WatchedSoundLibraries(Play play) : play_(play), linked_(LinkedSoundLibraries()) {}
  // For FluidPlayerSetup::libraries: the libraries made when the player asks for them, and
  // `kept` pointed at them.
  static std::function<std::unique_ptr<SoundLibraries>()> Maker(Play play, WatchedSoundLibraries*& kept) {
    return [play, &kept] {
      auto made = std::make_unique<WatchedSoundLibraries>(play);
      kept = made.get();
      return made;
    };
  }

  // Waits until the stream plays, or the output or the synthesizer could not be had, or the limit
  // passes; the stream, or nothing.
  SoundSource* WaitForSource(std::chrono::seconds limit = std::chrono::seconds(20));

  std::unique_ptr<SoundOutput> OpenOutput(const OutputChoice& choice, const Wakeup& wakeup,
                                          const std::atomic<bool>& quit) override;
  std::unique_ptr<ChannelSynth> MakeSynth(const std::string& soundFont) override;

 private:
  class Output;
  void Settle(SoundSource* source);

  const Play play_;
  std::unique_ptr<SoundLibraries> linked_;
  std::mutex mutex_;
  std::condition_variable settled_;
  bool gaveUp_ = false;
  SoundSource* source_ = nullptr;
};

}  // namespace powapon::testing
