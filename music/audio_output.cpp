#include "music/audio_output.h"

namespace powapon {

std::vector<AudioDevice> DesktopAudioDevices() { return {{"pipewire", ""}, {"pulseaudio", ""}, {"alsa", ""}}; }

std::unique_ptr<AudioOutput> AudioOutput::Open(SynthEngine& engine, const std::vector<AudioDevice>& devices) {
  fluid_settings_t* settings = engine.Settings();
  for (const AudioDevice& device : devices) {
    if (fluid_settings_setstr(settings, "audio.driver", device.driver.c_str()) != FLUID_OK) continue;
    if (device.driver == "alsa") {
      fluid_settings_setstr(settings, "audio.alsa.device", device.device.empty() ? "default" : device.device.c_str());
    }
    if (fluid_audio_driver_t* driver = new_fluid_audio_driver2(settings, &AudioOutput::Render, &engine)) {
      return std::unique_ptr<AudioOutput>(new AudioOutput(driver));
    }
  }
  return nullptr;
}

AudioOutput::~AudioOutput() { delete_fluid_audio_driver(driver_); }

// Called on the driver's thread with buffers already cleared; only JACK would pass effect buffers
// of their own, and the engine mixes its effects into the two outputs anyway.
int AudioOutput::Render(void* engine, int frames, int, float*[], int outCount, float* out[]) {
  if (outCount >= 2) static_cast<SynthEngine*>(engine)->Render(frames, out[0], out[1]);
  return FLUID_OK;
}

}  // namespace powapon
