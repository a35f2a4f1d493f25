#pragma once

#include <fluidsynth.h>

#include <memory>
#include <string>
#include <vector>

#include "music/synth_engine.h"

namespace powapon {

// A FluidSynth audio driver and the device it should use ("" for its default).
struct AudioDevice {
  std::string driver;
  std::string device;
};

// The desktop's sound: PipeWire or PulseAudio where a sound server runs, the ALSA default device
// otherwise. A driver this FluidSynth lacks simply fails to open.
std::vector<AudioDevice> DesktopAudioDevices();

// An audio driver thread that renders from the engine until the output is destroyed.
class AudioOutput {
 public:
  // The first device of the list that opens, or nothing when none does.
  static std::unique_ptr<AudioOutput> Open(SynthEngine& engine, const std::vector<AudioDevice>& devices);

  // Stops the driver's thread: nothing renders from the engine afterwards.
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

 private:
  explicit AudioOutput(fluid_audio_driver_t* driver) : driver_(driver) {}
  static int Render(void* engine, int frames, int effectCount, float* effects[], int outCount, float* out[]);

  fluid_audio_driver_t* driver_;
};

}  // namespace powapon
