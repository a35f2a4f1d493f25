#pragma once

#include <atomic>
#include <chrono>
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
// no SoundFont in memory), then hands the stream on until it is destroyed. An output that is lost
// (the sound server restarts, the card goes away) is opened again, with the same synthesizer,
// after waits that grow from a quarter of a second to four seconds. Nothing of this holds up the
// user-interface thread.
class MusicService {
 public:
  enum class State { Starting, Playing, Reconnecting, NoOutput, NoSoundFont };

  // The waits between attempts at an output after it was lost.
  static constexpr std::chrono::milliseconds kFirstRetry{250};
  static constexpr std::chrono::milliseconds kLongestRetry{4000};

  MusicService(MusicStream& stream, const Wakeup& wakeup, SoundLibraries& libraries, std::vector<OutputChoice> outputs,
               std::string soundFont);
  // Ends the thread and waits for it: nothing plays from the stream afterwards.
  ~MusicService();
  MusicService(const MusicService&) = delete;
  MusicService& operator=(const MusicService&) = delete;

  State Now() const;

 private:
  void Run(std::vector<OutputChoice> outputs, std::string soundFont);
  // The first of the outputs that opens; nothing when none does or quit is set.
  std::unique_ptr<SoundOutput> OpenAny(const std::vector<OutputChoice>& outputs);
  // Tries the outputs again and again, waiting longer each time, until one opens or quit is set.
  std::unique_ptr<SoundOutput> Reopen(const std::vector<OutputChoice>& outputs);
  // Waits this long, or less when quit is set meanwhile; false when it is.
  bool Wait(std::chrono::milliseconds wait);
  void Become(State state);

  MusicStream& stream_;
  const Wakeup& wakeup_;
  SoundLibraries& libraries_;
  std::atomic<bool> quit_{false};
  mutable std::mutex mutex_;
  State state_ = State::Starting;
  std::thread thread_;
};

}  // namespace powapon
