#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "music/call_queue.h"
#include "music/media_player.h"
#include "music/music_service.h"
#include "music/music_stream.h"
#include "music/play_reports.h"
#include "music/sound_font.h"
#include "music/sound_libraries.h"
#include "music/sound_output.h"
#include "music/tune_file.h"
#include "music/wakeup.h"

namespace powapon {

struct FluidPlayerSetup {
  // Where the General MIDI SoundFont is looked for.
  std::string soundFontFolder = kSoundFontFolder;
  // The outputs to try, in order, at the first Open (and again at an Open after none would open).
  std::vector<OutputChoice> outputs = DesktopOutputs();
  // Where the outputs and the synthesizer come from: loaded beside the executable, or linked in.
  std::function<std::unique_ptr<SoundLibraries>()> libraries = LoadedSoundLibraries;
};

// mid_p played by FluidSynth on an output of our own. Open reads and checks the file on the spot;
// the music's own thread starts once the event loop runs and brings the output, the synthesizer
// and the SoundFont, so the window is not held back, and a tune asked for meanwhile starts from
// its beginning once they are in.
// Completion reports go to the user-interface thread through the player's CallQueue, and so does
// the start of the music's thread; destroying the player drops the reports still queued.
class FluidMediaPlayer final : public TMediaPlayer {
 public:
  explicit FluidMediaPlayer(std::unique_ptr<CallQueue> queue, FluidPlayerSetup setup = {});
  // Ends the music's thread first, so nothing plays after the player.
  ~FluidMediaPlayer() override;

  void Open() override;
  void Play() override;
  void Stop() override;

 private:
  void Close();
  void StartService();
  // Play after the end: the device reads its file again. Unchanged, the round already playing
  // ahead is the one asked for; changed into another good tune, that one starts instead.
  void Rewind();
  void Post(TMPNotifyValues value);
  void OnOutcome(std::uint64_t playId, PlayOutcome outcome);
  void Deliver(std::uint64_t playId, PlayOutcome outcome);
  void DeliverOne(std::uint64_t playId, PlayOutcome outcome);

  std::unique_ptr<CallQueue> queue_;
  FluidPlayerSetup setup_;
  PlayReports reports_;
  std::string openedFile_;
  // The file's stamp when it was last read, if it had settled, and when it was taken.
  std::optional<FileStamp> readStamp_;
  std::chrono::steady_clock::time_point stampTaken_;
  static constexpr auto kLookAgainAfter = std::chrono::milliseconds(100);
  std::shared_ptr<const Tune> tune_;
  bool atEnd_ = false;
  std::unique_ptr<SoundLibraries> libraries_;
  std::string soundFont_;
  bool serviceWanted_ = false;
  Wakeup wakeup_;
  MusicStream stream_;
  std::unique_ptr<MusicService> service_;

  // The thread that owns the player, and the outcomes that follow the one it is delivering.
  struct Following {
    std::uint64_t playId;
    PlayOutcome outcome;
  };
  std::thread::id owner_ = std::this_thread::get_id();
  bool delivering_ = false;
  std::deque<Following> following_;
};

}  // namespace powapon
