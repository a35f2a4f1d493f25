#pragma once

#include <string>

#include "music/channel_synth.h"
#include "music/device/fluidsynth_interface.h"
#include "music/part_sysex.h"

namespace powapon {

// The two channel sets on one FluidSynth synthesizer with 32 MIDI channels: channel c of set s is
// the synthesizer's channel 2c + s. FluidSynth mixes channel n into stereo pair n mod 2 and its
// reverb and chorus unit n mod 2, so each set is heard on a pair of its own, effects included.
class FluidChannelSynth final : public ChannelSynth {
 public:
  // Loads the SoundFont; throws std::runtime_error when the synthesizer cannot be made or the
  // SoundFont cannot be loaded.
  explicit FluidChannelSynth(const std::string& soundFont);
  ~FluidChannelSynth() override;
  FluidChannelSynth(const FluidChannelSynth&) = delete;
  FluidChannelSynth& operator=(const FluidChannelSynth&) = delete;

  // The settings the synthesizer is made with (the caller deletes them); nullptr when FluidSynth
  // cannot make settings.
  static fluid_settings_t* NewSettings();

  // Loads another SoundFont, in which presets are looked up first from here on: each channel takes
  // its bank and program from it again, and the voices sounding now ring on as they were. Throws
  // std::runtime_error when it cannot be loaded.
  void AddSoundFont(const std::string& soundFont);

  void Send(int set, const ScoreEvent& event, const Score& score) override;
  void Reset(int set, bool silence) override;
  void SilenceAll() override;
  void Render(int frames, float* const planes[2 * kSets]) override;

  // The voices sounding now, in both sets.
  int ActiveVoices() const;
  // The SoundFont bank of the channel's preset (128: drums); -1 without a preset.
  int BankOf(int set, int channel) const;

 private:
  void SetPart(int channel, const PartSysex& part);
  void Drain();
  void Process(int frames, float* const planes[2 * kSets]);

  fluid_settings_t* settings_ = nullptr;
  fluid_synth_t* synth_ = nullptr;
  // The effects still ring after a silence: the next render runs them dry first.
  bool drain_ = false;
  // Nothing has been sent to the set since it was reset: its channels are as fresh, and a reset
  // that lets what rings go on has nothing to do. A tune without a message starts a round every
  // block or so, and each would reset sixteen channels.
  bool fresh_[kSets] = {false, false};
};

}  // namespace powapon
