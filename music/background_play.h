#pragma once

#include <fluidsynth.h>

namespace powapon {

// How the synthesizer and its audio output are set up: for a tune that loops in the background
// of a desktop toy, not for a live keyboard, so that the music costs a laptop next to nothing.
struct BackgroundPlay {
  // Our tunes and the General MIDI SoundFont hold next to nothing above 11 kHz (over 30 dB below
  // the whole), so half the usual rate sounds the same and halves the synthesis.
  static constexpr double kSampleRate = 22050;
  // 4096 frames (0.19 s) a period: the audio thread and the sound server wake some 60 times a
  // second instead of thousands, and a busy processor has a fifth of a second to catch up. A tune
  // switch or a stop is heard within about half a second, which a background tune does not mind.
  static constexpr int kPeriodFrames = 4096;
  static constexpr int kPeriods = 2;
  // Twice the most voices our densest tune sounds at once, reverb tails included; every voice is
  // allocated up front, so FluidSynth's 256 would hold memory for nothing.
  static constexpr int kPolyphony = 128;
  // FluidSynth's default of 0.2 leaves General MIDI tunes quiet beside other programs.
  static constexpr double kGain = 0.5;
};

// Applies the above to settings that a synthesizer and an audio output are made from.
void ApplyBackgroundPlaySettings(fluid_settings_t* settings);

}  // namespace powapon
