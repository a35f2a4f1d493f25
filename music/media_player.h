#pragma once

#include <functional>
#include <string>

namespace powapon {

// The result of a completion report.
enum class TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };

// The window's hidden media player mid_p: one tune device open at a time, played by file name.
// Open, Play and Stop throw std::exception on failure. Completion reports arrive on the
// user-interface thread through the event loop: each sets NotifyValue and then calls OnNotify.
class TMediaPlayer {
 public:
  virtual ~TMediaPlayer() = default;

  // Only stored; the next Open opens this file.
  std::string FileName;

  // Closes the open device, if any (its tune ends at once), then opens FileName. Throws when the
  // file is missing, unreadable or no standard MIDI file, or no audio output can be had; no device
  // is open afterwards.
  virtual void Open() = 0;
  // Throws with no device open. Rewinds a tune that has played to its end, then starts playing
  // without waiting and asks for a completion report.
  virtual void Play() = 0;
  // Throws with no device open. Stops playing; the stopped play never reports successful.
  virtual void Stop() = 0;

  TMPNotifyValues NotifyValue() const { return notifyValue_; }
  std::function<void()> OnNotify;

 protected:
  // Delivers a completion report; call on the user-interface thread only.
  void Report(TMPNotifyValues value) {
    notifyValue_ = value;
    if (OnNotify) OnNotify();
  }

 private:
  TMPNotifyValues notifyValue_ = TMPNotifyValues::nvSuccessful;
};

}  // namespace powapon
