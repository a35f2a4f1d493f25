#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "scene/text_engine.h"

namespace powapon::make_caption_atlas {

// The font the stage's captions are drawn in, as DrawCaption sets it on the canvas.
TFont CaptionFont();

// Draws each text in font through engine and writes what it drew as a caption atlas, the format
// that AtlasTextEngine reads (web/atlas_text_engine.h). Throws std::runtime_error when the engine
// draws in a way an atlas cannot hold: ink in more than one colour, ink that changes with the
// colours, or character cells that are not one rectangle of the measured width.
std::vector<std::uint8_t> MakeCaptionAtlas(TextEngine& engine, const TFont& font,
                                           std::span<const std::string_view> texts);

}  // namespace powapon::make_caption_atlas
