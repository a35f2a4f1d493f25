#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "music/music_stream.h"
#include "music/sound_libraries.h"
#include "music/sound_output.h"
#include "music/wakeup.h"

namespace powapon {

// The music's own thread. It connects to the first output that opens, then makes the synthesizer
// and loads the SoundFont (only when there is somewhere to play, so that a toy without sound keeps
// no SoundFont in memory), then hands the stream on until it is destroyed. Nothing of this holds
// up the user-interface thread. Without outputs to try, the caller plays the stream itself and the
// thread only makes the synthesizer.
class MusicService {
 public:
  enum class State { Starting, Playing, NoOutput, NoSoundFont, OutputLost };

  MusicService(MusicStream& stream, const Wakeup& wakeup, SoundLibraries& libraries, std::vector<OutputChoice> outputs,
               std::string soundFont);
  // Ends the thread and waits for it: nothing plays from the stream afterwards.
  ~MusicService();
  MusicService(const MusicService&) = delete;
  MusicService& operator=(const MusicService&) = delete;

  State Now() const;
  // Waits until the synthesizer is in or the attempt has failed; true when it is in.
  bool WaitForSynth();

 private:
  void Run(std::vector<OutputChoice> outputs, std::string soundFont);
  void Become(State state);

  MusicStream& stream_;
  const Wakeup& wakeup_;
  SoundLibraries& libraries_;
  std::atomic<bool> quit_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::Starting;
  std::thread thread_;
};

}  // namespace powapon
