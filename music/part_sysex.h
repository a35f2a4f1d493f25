#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace powapon {

// What a GS or XG system-exclusive message that addresses one part asks of that part's channel.
// FluidSynth would apply such a message to its own channel of the part's number, which is neither
// channel set, so the synthesizer applies it as the channel message below, or drops it.
struct PartSysex {
  enum class Setting {
    kUnmapped,    // a part setting with no channel message of its own: dropped
    kDrums,       // value 0: the part plays notes, otherwise drums
    kController,  // controller `number` takes the value
    kProgram,     // the program change to the value
  };
  int channel = 0;  // 0-15
  Setting setting = Setting::kUnmapped;
  int number = 0;
  int value = 0;
};

// The part setting a message body (without F0 and F7) asks for; nullopt when the message does not
// address a part.
std::optional<PartSysex> ReadPartSysex(std::span<const std::uint8_t> body);

}  // namespace powapon
