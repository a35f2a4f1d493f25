/*
 * Pulls a source on the calling thread until it is told to quit or lose the output. Each round
 * answers a wanted restart, takes up to 1024 stereo frames, notes progress under the shared lock
 * for WaitUntil, and reports all of it as heard.
 */
#include "music/scripted_sound_libraries.h"

#include <poll.h>

#include <algorithm>

namespace powapon::testing {

// Some ten times faster than it is heard: a piece of 1024 frames every 5 ms.
void ScriptedSoundLibraries::Output::Run(SoundSource& source, const Wakeup& wakeup, const std::atomic<bool>& quit) {
  std::vector<float> piece(2 * 1024);
  std::int64_t written = 0;
  source.Restarted(0);
  // The exchange takes the request back, so one LoseOutput ends one run and the next output plays
  // on.
  while (!quit.load() && !libraries_.lose_.exchange(false)) {
    if (source.RestartWanted()) source.Restarted(written);
    const int filled = source.Fill(piece.data(), 1024);
    if (filled > 0) {
      const auto sound = std::find_if(piece.begin(), piece.begin() + 2 * filled, [](float f) { return f != 0; });
      std::lock_guard lock(libraries_.mutex_);
      Played& played = libraries_.played[index_];
      if (played.firstSound < 0 && sound != piece.begin() + 2 * filled) {
        // Samples are interleaved in pairs, so sample 7 lies in frame 3.
        played.firstSound = written + (sound - piece.begin()) / 2;
      }
      written += filled;
      played.frames = written;
      libraries_.changed_.notify_all();
    }
    source.Heard(written);
    pollfd rung{wakeup.Fd(), POLLIN, 0};
    if (::poll(&rung, 1, 5) > 0) wakeup.Clear();
  }
}

}  // namespace powapon::testing
