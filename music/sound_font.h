#pragma once

#include <optional>
#include <string>

namespace powapon {

// Where Debian's General MIDI SoundFonts live.
inline constexpr const char* kSoundFontFolder = "/usr/share/sounds/sf2";

// The SoundFont to play with: "default-GM.sf2" in the folder (the system's chosen General MIDI
// font), otherwise the first other ".sf2" file there by name; nothing when there is none.
std::optional<std::string> FindSoundFont(const std::string& folder);

}  // namespace powapon
