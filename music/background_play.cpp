/*
 * Copies BackgroundPlay's constants into the FluidSynth settings from which a synthesizer and an
 * audio driver are made.
 */
#include "music/background_play.h"

namespace powapon {

void ApplyBackgroundPlaySettings(fluid_settings_t* settings) {
  fluid_settings_setnum(settings, "synth.sample-rate", BackgroundPlay::kSampleRate);
  fluid_settings_setint(settings, "synth.polyphony", BackgroundPlay::kPolyphony);
  fluid_settings_setnum(settings, "synth.gain", BackgroundPlay::kGain);
  // An audio driver reads both when it is created, so set them before then.
  fluid_settings_setint(settings, "audio.period-size", BackgroundPlay::kPeriodFrames);
  fluid_settings_setint(settings, "audio.periods", BackgroundPlay::kPeriods);
}

}  // namespace powapon
