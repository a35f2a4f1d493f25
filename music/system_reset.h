#pragma once

#include <cstdint>
#include <span>

namespace powapon {

// Whether a system-exclusive body (without F0 and F7) is a General MIDI, GS or XG reset, which
// FluidSynth would apply to every channel of both sets: the synthesizer resets the set instead.
bool IsSystemReset(std::span<const std::uint8_t> body);

}  // namespace powapon
