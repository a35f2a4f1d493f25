/*
 * Drives the player for tune requests and repeats; an exception from one call skips the calls
 * after it.
 */
#include "music/play_music.h"

namespace powapon {

void PlayMusic(TMediaPlayer& mid_p, const std::string& programFolder, const std::string& Name) {
  if (Name == "not") {
    try {
      mid_p.Stop();
    } catch (...) {
    }
    return;
  }
  if (Name.empty()) return;
  try {
    mid_p.FileName = programFolder + "/dat/" + Name;
    mid_p.Open();
    mid_p.Play();
  } catch (...) {
  }
}

void mid_pNotify(TMediaPlayer& mid_p, bool formVisible) {
  try {
    // Stopped, superseded and failed plays carry other values, so none of them repeats.
    if (mid_p.NotifyValue() == TMPNotifyValues::nvSuccessful && formVisible) mid_p.Play();
  } catch (...) {
  }
}

}  // namespace powapon
