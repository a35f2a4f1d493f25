#pragma once

#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tools/make_sound_font_subset/played_notes.h"
#include "tools/make_sound_font_subset/sound_font_file.h"

namespace powapon::testing {

// A SoundFont of the tests' own, small enough to check record by record:
//   Piano   bank 0 program 0:  keys 0-59 sample "low", keys 60-127 sample "high" (instrument "keys",
//                              whose global zone has a modulator)
//   Soft    bank 0 program 1:  a global zone with a modulator; velocity 0-63 instrument "pad"
//                              (the stereo pair "left" and "right", only "left" named), velocity
//                              64-127 instrument "keys"
//   Bright  bank 8 program 0:  instrument "keys"
//   Kit     bank 128 program 0: key 36 sample "kick", key 38 sample "snare" (instrument "kit")
// Each sample has 10 points and the 46 after it; every point of the data differs from the others.
sound_font_subset::SoundFontFile SmallFont();

// Notes played on presets, as NotesOf would give them, every preset asked for by `channel`.
sound_font_subset::PlayedNotes Plays(
    std::initializer_list<std::pair<const sound_font_subset::PresetNumber, std::set<sound_font_subset::Note>>> notes,
    std::optional<int> channel = 0);

// The names of the records of a table, its terminal one left out.
template <typename Record>
std::vector<std::string> NamesOf(const std::vector<Record>& records) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i + 1 < records.size(); ++i) names.emplace_back(records[i].name.data());
  return names;
}

}  // namespace powapon::testing
