#pragma once

#include "tools/make_sound_font_subset/played_notes.h"
#include "tools/make_sound_font_subset/sound_font_file.h"

namespace sound_font_subset {

// Throws std::runtime_error when a channel asks for a preset the font does not have, for which
// FluidSynth would quietly play another (or none): the message names the channel (1-16), the bank
// and the program.
void CheckPresets(const SoundFontFile& font, const PlayedNotes& notes);

// The font with only what the notes can sound: the presets selected, of their zones the global
// one and those whose key and velocity ranges hold a note, the instruments those name, of their
// zones the global one and those that a note reaching the instrument falls in, and the samples
// those name, with their stereo partners. Every record keeps its order and its fields, generators
// and modulators; the indices that name records are renumbered, and each sample keeps its points
// and the 46 that follow it, so that every note sounds as it does from the whole font.
SoundFontFile Subset(const SoundFontFile& font, const PlayedNotes& notes);

}  // namespace sound_font_subset
