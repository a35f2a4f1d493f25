#pragma once

#include <alsa/asoundlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "music/sound_output.h"

namespace powapon {

// A sound card through ALSA, for a desktop without a sound server: as large a buffer as the
// device allows, up to the three seconds asked for, refilled when half of it has played (about
// once every one and a half seconds), and dropped at once on a restart. The thread sleeps in poll
// until the device wants sound, the wakeup rings or a report falls due.
class AlsaOutput final : public SoundOutput {
 public:
  // Opens the device for stereo floats at the music's rate; nothing when it cannot be set up so.
  static std::unique_ptr<AlsaOutput> Open(const std::string& device);
  ~AlsaOutput() override;
  AlsaOutput(const AlsaOutput&) = delete;
  AlsaOutput& operator=(const AlsaOutput&) = delete;

  void Run(SoundSource& source, const Wakeup& wakeup, const std::atomic<bool>& quit) override;

 private:
  explicit AlsaOutput(snd_pcm_t* pcm) : pcm_(pcm) {}
  bool SetUp();
  // Where the listener is: what was written less what the device still holds.
  std::int64_t HeardPosition();
  void Restart(SoundSource& source);
  void Drop();
  bool Write(SoundSource& source);
  int PollTimeout(SoundSource& source);

  snd_pcm_t* pcm_;
  snd_pcm_uframes_t bufferFrames_ = 0;
  std::vector<float> buffer_;
  // The stream's positions: the device counts from its last restart, the stream from its start.
  std::int64_t base_ = 0;
  std::int64_t written_ = 0;
  bool first_ = true;
  // Writing while the source has sound; waiting, without asking the device, once it has handed on
  // all it has for now (what rings out); stopped while it is at rest.
  enum class Flow { Writing, SourceDry, Dropped };
  Flow flow_ = Flow::Writing;
};

}  // namespace powapon
