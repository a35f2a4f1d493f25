/*
 * Replays a score through sixteen channel states to find which presets are selected and which
 * notes sound on each. Part sysex messages end up in the same handlers as plain controllers and
 * program changes. A channel's preset is worked out when it is selected and then stored, so notes
 * use that stored choice and not the channel's current bank. The result map is filled by reference
 * as the replay goes.
 */
#include "tools/make_sound_font_subset/played_notes.h"

#include <array>

#include "music/part_sysex.h"
#include "music/system_reset.h"

namespace sound_font_subset {
namespace {

constexpr int kDrumChannel = 9;
constexpr int kDrumBank = 128;
constexpr int kBankSelect = 0;

class Channels {
 public:
  explicit Channels(PlayedNotes& out) : out_(out) { ResetAll(); }

  void ResetAll() {
    for (int channel = 0; channel < 16; ++channel) {
      state_[std::size_t(channel)] = State{};
      // The selection below reads the drum flag, so the state is cleared first, then flagged, then
      // selected.
      state_[std::size_t(channel)].drums = channel == kDrumChannel;
      Select(channel, false);
    }
  }

  void Take(const powapon::ScoreEvent& event, const powapon::Score& score) {
    const int channel = event.status & 0x0F;
    switch (event.status & 0xF0) {
      case 0x90:
        // A note-on with velocity 0 is a note-off in MIDI, so it adds no note.
        if (event.data2 > 0) Play(channel, event.data1, event.data2);
        break;
      case 0xB0: Control(channel, event.data1, event.data2); break;
      case 0xC0: ChangeProgram(channel, event.data1); break;
      case 0xF0: TakeSysex(score.SysexOf(event)); break;
    }
  }

 private:
  struct State {
    bool drums = false;
    int bank = 0;
    int program = 0;
    PresetNumber preset;
  };

  void TakeSysex(std::span<const std::uint8_t> body) {
    if (powapon::IsSystemReset(body)) return ResetAll();
    const auto part = powapon::ReadPartSysex(body);
    if (!part) return;
    using Setting = powapon::PartSysex::Setting;
    switch (part->setting) {
      case Setting::kUnmapped: break;
      case Setting::kDrums: {
        State& state = state_[std::size_t(part->channel)];
        state.drums = part->value != 0;
        // Switching in either direction drops the old bank, so a part that leaves drum mode starts
        // again from bank 0.
        state.bank = 0;
        Select(part->channel, true);
        break;
      }
      case Setting::kController: Control(part->channel, part->number, part->value); break;
      case Setting::kProgram: ChangeProgram(part->channel, part->value); break;
    }
  }

  void Control(int channel, int number, int value) {
    State& state = state_[std::size_t(channel)];
    // The bank is only stored here. With bank 8 and then program 24, the preset becomes 8:24 at
    // the program change; notes between the two still go to the old preset.
    if (number == kBankSelect && !state.drums) state.bank = value;
  }

  void ChangeProgram(int channel, int program) {
    state_[std::size_t(channel)].program = program;
    Select(channel, true);
  }

  void Select(int channel, bool asked) {
    State& state = state_[std::size_t(channel)];
    state.preset = {state.drums ? kDrumBank : state.bank, state.program};
    // Indexing creates the entry, so a preset that is selected but never played is still in the
    // result, with no notes.
    PresetUse& use = out_[state.preset];
    if (asked && !use.askedBy) use.askedBy = channel;
  }

  void Play(int channel, int key, int velocity) {
    const PresetNumber preset = state_[std::size_t(channel)].preset;
    PresetUse& use = out_[preset];
    use.notes.insert({key, velocity});
    if (!use.askedBy) use.askedBy = channel;
  }

  PlayedNotes& out_;
  std::array<State, 16> state_{};
};

}  // namespace

PlayedNotes NotesOf(const powapon::Score& score) {
  PlayedNotes notes;
  Channels channels(notes);
  for (const powapon::ScoreEvent& event : score.events) channels.Take(event, score);
  return notes;
}

void Merge(PlayedNotes& notes, const PlayedNotes& more) {
  for (const auto& [preset, use] : more) {
    PresetUse& into = notes[preset];
    into.notes.insert(use.notes.begin(), use.notes.end());
    // The earliest asker is kept, so the order of merging decides which channel is named.
    if (!into.askedBy) into.askedBy = use.askedBy;
  }
}

}  // namespace sound_font_subset
