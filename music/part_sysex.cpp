#include "music/part_sysex.h"

namespace powapon {
namespace {

using Setting = PartSysex::Setting;

struct Parameter {
  int address;
  Setting setting;
  int number;
};

// Roland GS part parameters, by the low byte of address 40 1p xx.
constexpr Parameter kGsParameters[] = {
    {0x15, Setting::kDrums, 0},       {0x19, Setting::kController, 7},  {0x1C, Setting::kController, 10},
    {0x21, Setting::kController, 93}, {0x22, Setting::kController, 91},
};

// Yamaha XG multi-part parameters, by the low byte of address 08 pp xx.
constexpr Parameter kXgParameters[] = {
    {0x01, Setting::kController, 0},  {0x02, Setting::kController, 32}, {0x03, Setting::kProgram, 0},
    {0x07, Setting::kDrums, 0},       {0x0B, Setting::kController, 7},  {0x0E, Setting::kController, 10},
    {0x12, Setting::kController, 93}, {0x13, Setting::kController, 91},
};

// A GS address names the channel by one hex digit: 1-9 are channels 0-8, 0 is channel 9 (the
// drums), A-F are channels 10-15.
int GsPartChannel(int nibble) {
  if (nibble == 0) return 9;
  return nibble <= 9 ? nibble - 1 : nibble;
}

PartSysex Find(std::span<const Parameter> table, int channel, int address, int value) {
  for (const Parameter& parameter : table) {
    if (parameter.address == address) return {channel, parameter.setting, parameter.number, value};
  }
  return {channel, Setting::kUnmapped, 0, 0};
}

}  // namespace

std::optional<PartSysex> ReadPartSysex(std::span<const std::uint8_t> body) {
  // 41 dev 42 12 40 1p aa value... checksum: Roland GS data set to part p.
  if (body.size() >= 9 && body[0] == 0x41 && body[2] == 0x42 && body[3] == 0x12 && body[4] == 0x40 &&
      (body[5] & 0xF0) == 0x10) {
    // A data set longer than one value runs on into the next parameters: not mapped.
    const int channel = GsPartChannel(body[5] & 0x0F);
    if (body.size() != 9) return PartSysex{channel, Setting::kUnmapped, 0, 0};
    return Find(kGsParameters, channel, body[6], body[7]);
  }
  // 43 1n 4C 08 pp aa value: Yamaha XG parameter change of multi-part pp.
  if (body.size() >= 7 && body[0] == 0x43 && (body[1] & 0xF0) == 0x10 && body[2] == 0x4C && body[3] == 0x08) {
    // Parts past 15 belong to a second port this synthesizer does not have.
    if (body[4] > 15 || body.size() != 7) return PartSysex{body[4] & 0x0F, Setting::kUnmapped, 0, 0};
    return Find(kXgParameters, body[4], body[5], body[6]);
  }
  return std::nullopt;
}

}  // namespace powapon
