#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "music/call_queue.h"
#include "music/reporting_player.h"
#include "music/sound_font.h"
#include "music/sound_libraries.h"
#include "music/sound_output.h"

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
// the start of the music's thread; destroying the player ends the music's thread first, so nothing
// plays after the player, and drops the reports still queued.
class FluidMediaPlayer final : public ReportingPlayer {
 public:
  explicit FluidMediaPlayer(std::unique_ptr<CallQueue> queue, FluidPlayerSetup setup = {});
};

}  // namespace powapon
