#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sound_font_subset {

// The records of a SoundFont 2 file, each table as the file holds it, its terminal record
// included: the zones of preset i are bags presets[i].bag up to presets[i + 1].bag, and so on down.
using Name = std::array<char, 20>;

struct PresetHeader {
  Name name{};
  std::uint16_t program = 0;
  std::uint16_t bank = 0;
  std::uint16_t bag = 0;
  std::uint32_t library = 0;
  std::uint32_t genre = 0;
  std::uint32_t morphology = 0;
};

struct InstrumentHeader {
  Name name{};
  std::uint16_t bag = 0;
};

// A zone: where its generators and modulators begin.
struct Bag {
  std::uint16_t generator = 0;
  std::uint16_t modulator = 0;
};

struct Generator {
  std::uint16_t type = 0;
  std::uint16_t amount = 0;  // a range holds its lowest value in the low byte
};

// A modulator names no other record, so it is kept as its ten bytes.
using Modulator = std::array<std::uint8_t, 10>;

struct SampleHeader {
  Name name{};
  std::uint32_t start = 0;  // sample points into the sample data
  std::uint32_t end = 0;
  std::uint32_t loopStart = 0;
  std::uint32_t loopEnd = 0;
  std::uint32_t rate = 0;
  std::uint8_t originalKey = 0;
  std::int8_t correction = 0;
  std::uint16_t link = 0;  // the other sample of a stereo pair
  std::uint16_t type = 0;
};

struct SoundFontFile {
  std::vector<std::uint8_t> info;  // the INFO list after its name, as it is
  std::vector<std::int16_t> points;
  std::optional<std::vector<std::uint8_t>> lowBytes;  // sm24: a 24-bit font's low byte of each point

  std::vector<PresetHeader> presets;
  std::vector<Bag> presetBags;
  std::vector<Modulator> presetModulators;
  std::vector<Generator> presetGenerators;
  std::vector<InstrumentHeader> instruments;
  std::vector<Bag> instrumentBags;
  std::vector<Modulator> instrumentModulators;
  std::vector<Generator> instrumentGenerators;
  std::vector<SampleHeader> samples;
};

// The generators that name another record or a zone's range.
inline constexpr std::uint16_t kKeyRange = 43;
inline constexpr std::uint16_t kVelocityRange = 44;
inline constexpr std::uint16_t kInstrument = 41;
inline constexpr std::uint16_t kSampleId = 53;

// Sample types with a partner in the link.
inline constexpr std::uint16_t kStereoTypes = 2 | 4 | 8;

// Reads a SoundFont 2 file: a RIFF "sfbk" with its INFO, sdta and pdta lists. Throws
// std::runtime_error with the reason when a chunk is missing, cut short or of a size its records
// do not fill, or a record names a bag, generator, modulator, instrument or sample that is not
// there.
SoundFontFile ReadSoundFontFile(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> WriteSoundFontFile(const SoundFontFile& font);

}  // namespace sound_font_subset
