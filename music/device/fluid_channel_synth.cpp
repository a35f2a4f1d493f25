/*
 * Plays two sets of sixteen MIDI channels on one FluidSynth synthesizer and renders each set into
 * a stereo pair of its own. Send turns score events into synthesizer calls, and Reset brings one
 * set back to its starting state. SilenceAll resets both sets and arms drain_, which the next Send
 * or Render uses up by running the leftover effects into scratch buffers. All sound, drained or
 * heard, goes through Process.
 */
#include "music/device/fluid_channel_synth.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <utility>
#include <vector>

#include "music/background_play.h"
#include "music/device/quiet_fluidsynth.h"
#include "music/part_sysex.h"
#include "music/system_reset.h"

namespace powapon {
namespace {

constexpr int kDrumChannel = 9;

// Set 1's drum channel, for instance, is 2 * 9 + 1 = 19, which is odd and so lands in the second
// pair.
int SynthChannel(int set, int channel) { return 2 * channel + set; }

}  // namespace

FluidChannelSynth::FluidChannelSynth(const std::string& soundFont) {
  QuietFluidSynth();
  settings_ = NewSettings();
  if (!settings_) throw std::runtime_error("no synthesizer settings");
  synth_ = new_fluid_synth(settings_);
  if (!synth_ || fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED) {
    // The destructor does not run when a constructor throws, so both objects are freed by hand
    // here, the synthesizer before the settings it was made with.
    if (synth_) delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
    throw std::runtime_error("the SoundFont cannot be loaded");
  }
  // Puts the channels into the state Reset defines, so fresh_ is true for both sets before the
  // first event.
  SilenceAll();
}

fluid_settings_t* FluidChannelSynth::NewSettings() {
  fluid_settings_t* settings = new_fluid_settings();
  if (!settings) return nullptr;
  fluid_settings_setnum(settings, "synth.sample-rate", BackgroundPlay::kSampleRate);
  fluid_settings_setint(settings, "synth.polyphony", BackgroundPlay::kPolyphony);
  fluid_settings_setnum(settings, "synth.gain", BackgroundPlay::kGain);
  fluid_settings_setint(settings, "synth.midi-channels", 16 * kSets);
  fluid_settings_setint(settings, "synth.audio-channels", kSets);
  fluid_settings_setint(settings, "synth.audio-groups", kSets);
  fluid_settings_setint(settings, "synth.effects-groups", kSets);
  // A large SoundFont costs only the samples of the presets the tune selects.
  fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
  return settings;
}

void FluidChannelSynth::AddSoundFont(const std::string& soundFont) {
  if (fluid_synth_sfload(synth_, soundFont.c_str(), 1) == FLUID_FAILED) {
    throw std::runtime_error("the SoundFont cannot be loaded");
  }
}

FluidChannelSynth::~FluidChannelSynth() {
  delete_fluid_synth(synth_);
  delete_fluid_settings(settings_);
}

void FluidChannelSynth::Send(int set, const ScoreEvent& event, const Score& score) {
  Drain();
  // Cleared before the message is handled: a system reset below sets it to true again, and that
  // must stand.
  fresh_[set] = false;
  const int channel = SynthChannel(set, event.status & 0x0F);
  switch (event.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth_, channel, event.data1); break;
    case 0x90: fluid_synth_noteon(synth_, channel, event.data1, event.data2); break;
    case 0xA0: fluid_synth_key_pressure(synth_, channel, event.data1, event.data2); break;
    case 0xB0: fluid_synth_cc(synth_, channel, event.data1, event.data2); break;
    case 0xC0: fluid_synth_program_change(synth_, channel, event.data1); break;
    case 0xD0: fluid_synth_channel_pressure(synth_, channel, event.data1); break;
    // Joins two seven-bit halves, low one first: data1 = 0 and data2 = 64 give 8192, the centre of
    // the wheel.
    case 0xE0: fluid_synth_pitch_bend(synth_, channel, event.data1 | event.data2 << 7); break;
    case 0xF0: {
      const auto body = score.SysexOf(event);
      if (IsSystemReset(body)) {
        // Handled here for this set's sixteen channels alone, as the other set shares the
        // synthesizer and must play on.
        Reset(set, true);
      } else if (const auto part = ReadPartSysex(body)) {
        SetPart(SynthChannel(set, part->channel), *part);
      } else {
        fluid_synth_sysex(synth_, reinterpret_cast<const char*>(body.data()), static_cast<int>(body.size()), nullptr,
                          nullptr, nullptr, 0);
      }
      break;
    }
  }
}

// Takes the synthesizer's channel number, already mapped by SynthChannel, not the channel within a
// set.
void FluidChannelSynth::SetPart(int channel, const PartSysex& part) {
  switch (part.setting) {
    case PartSysex::Setting::kUnmapped: break;
    case PartSysex::Setting::kDrums: {
      // The channel takes its preset again from the bank of its new kind.
      int font = 0;
      int bank = 0;
      int program = 0;
      // Only the program is kept: it is sent again once type and bank are set, so the channel
      // stays on the same number in its new kind.
      fluid_synth_get_program(synth_, channel, &font, &bank, &program);
      fluid_synth_set_channel_type(synth_, channel, part.value != 0 ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
      fluid_synth_bank_select(synth_, channel, 0);
      fluid_synth_program_change(synth_, channel, program);
      break;
    }
    case PartSysex::Setting::kController: fluid_synth_cc(synth_, channel, part.number, part.value); break;
    case PartSysex::Setting::kProgram: fluid_synth_program_change(synth_, channel, part.value); break;
  }
}

int FluidChannelSynth::BankOf(int set, int channel) const {
  fluid_preset_t* preset = fluid_synth_get_channel_preset(synth_, SynthChannel(set, channel));
  return preset ? fluid_preset_get_banknum(preset) : -1;
}

// With silence false the sounding notes ring on and a set that is still fresh is skipped; with
// silence true the work is always done. The channel type is set before the program change, which
// picks a drum or a melodic preset by it.
void FluidChannelSynth::Reset(int set, bool silence) {
  if (fresh_[set] && !silence) return;
  for (int channel = 0; channel < 16; ++channel) {
    const int at = SynthChannel(set, channel);
    if (silence) fluid_synth_all_sounds_off(synth_, at);
    // A fresh synthesizer's channel: FluidSynth takes only its own channel 9 for the drums.
    const bool drums = channel == kDrumChannel;
    fluid_synth_set_channel_type(synth_, at, drums ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
    fluid_synth_cc(synth_, at, 121, 0);  // reset all controllers
    // Resetting all controllers leaves volume, pan and the effect sends as they were, so they are
    // set one by one.
    fluid_synth_cc(synth_, at, 7, 100);  // volume
    fluid_synth_cc(synth_, at, 10, 64);  // pan
    fluid_synth_cc(synth_, at, 91, 0);   // reverb
    fluid_synth_cc(synth_, at, 93, 0);   // chorus
    fluid_synth_pitch_wheel_sens(synth_, at, 2);
    fluid_synth_bank_select(synth_, at, 0);
    fluid_synth_program_change(synth_, at, 0);
  }
  fresh_[set] = true;
}

// Sounds off cuts the voices at once (FluidSynth's system reset would let them fade out over some
// 100 ms). The reverb and chorus of what was played would ring on for half a second, some 30 dB
// down: before anything new is sent or heard, they run that long with nothing in them, unheard.
void FluidChannelSynth::SilenceAll() {
  for (int set = 0; set < kSets; ++set) Reset(set, true);
  // Draining renders both sets, so it is armed only here, where both are silent. Armed by a Reset
  // of one set, it would swallow half a second of the other.
  drain_ = true;
}

void FluidChannelSynth::Render(int frames, float* const planes[2 * kSets]) {
  Drain();
  Process(frames, planes);
}

// Clears the flag first, so it runs once per SilenceAll. It rounds up to whole pieces: at 48000
// frames a second, half a second is 24000 frames, run as 24 pieces of 1024, or 24576.
void FluidChannelSynth::Drain() {
  if (!std::exchange(drain_, false)) return;
  constexpr int kDrainFrames = static_cast<int>(BackgroundPlay::kSampleRate / 2);
  constexpr int kPiece = 1024;
  std::vector<float> scratch(std::size_t(2 * kSets * kPiece));
  float* planes[2 * kSets];
  for (int i = 0; i < 2 * kSets; ++i) planes[i] = &scratch[std::size_t(i) * kPiece];
  for (int drained = 0; drained < kDrainFrames; drained += kPiece) Process(kPiece, planes);
}

void FluidChannelSynth::Process(int frames, float* const planes[2 * kSets]) {
  // fluid_synth_process adds to what the buffers hold, so they must start at zero. That also lets
  // dry sound and effects share the same planes.
  for (int i = 0; i < 2 * kSets; ++i) std::fill(planes[i], planes[i] + frames, 0.0F);
  // Each set's reverb and chorus go into the set's own pair.
  float* effects[4 * kSets];
  for (int set = 0; set < kSets; ++set) {
    // The four effect buffers of a set are reverb left and right, then chorus left and right. For
    // set 1, effects 4 to 7 point to planes 2, 3, 2, 3.
    for (int i = 0; i < 4; ++i) effects[4 * set + i] = planes[2 * set + i % 2];
  }
  float* dry[2 * kSets];
  // FluidSynth wants an array of non-const pointers, so the pointers are copied, not the samples.
  std::copy(planes, planes + 2 * kSets, dry);
  fluid_synth_process(synth_, frames, 4 * kSets, effects, 2 * kSets, dry);
}

int FluidChannelSynth::ActiveVoices() const { return fluid_synth_get_active_voice_count(synth_); }

}  // namespace powapon
