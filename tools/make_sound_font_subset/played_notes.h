#pragma once

#include <compare>
#include <map>
#include <optional>
#include <set>

#include "music/score.h"

namespace sound_font_subset {

// A preset as FluidSynth looks it up: its SoundFont bank (128 for the drum kits) and program.
struct PresetNumber {
  int bank = 0;
  int program = 0;
  auto operator<=>(const PresetNumber&) const = default;
};

struct Note {
  int key = 0;
  int velocity = 0;
  auto operator<=>(const Note&) const = default;
};

struct PresetUse {
  std::set<Note> notes;
  // The channel (0-15) whose program change, part message or note first asked for the preset;
  // nothing when only a channel's reset chose it.
  std::optional<int> askedBy;
};

// Every preset the synthesizer selects for a tune, with the notes it plays on each.
using PlayedNotes = std::map<PresetNumber, PresetUse>;

// What a score asks of the synthesizer, as its channels take the messages the stream sends them:
// channel 10, or one that a part message makes a drum part, plays from the drum bank 128 whatever
// its bank select; elsewhere a bank select (controller 0, GS style: its LSB is ignored) sets the
// bank of the next program change. Each channel starts as a reset leaves it, and a system reset
// puts them all back so.
PlayedNotes NotesOf(const powapon::Score& score);

// Adds what `more` plays to `notes`.
void Merge(PlayedNotes& notes, const PlayedNotes& more);

}  // namespace sound_font_subset
