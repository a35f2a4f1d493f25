#pragma once

#include <memory>

#include "music/media_player.h"

namespace powapon {

// mid_p in the browser: the reporting player over the page's transport. Open reads and checks the
// file on the spot, from the module's file system; the tune plays in the page's AudioContext
// (Module.audioContext), rendered ahead by the music's worker with the desktop's stream and
// synthesizer (music_worker.js) and scheduled on the context piece by piece (music_schedule.js). They
// and the SoundFont load once the window is up, and a tune asked for meanwhile starts from its
// beginning once they are in. Without Web Audio, or once the worker or the SoundFont could not be
// had, Open throws and the toy runs silent. Reports come from the page's event loop; destroying
// the player silences the music at once and drops the reports still queued.
std::unique_ptr<TMediaPlayer> CreateWebMediaPlayer();

}  // namespace powapon
