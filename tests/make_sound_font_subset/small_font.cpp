/*
 * Builds a small sound font in memory, with contents that tests can predict, and lists of played
 * notes to go with it. An instrument or preset stores the index of its first bag, and a bag the
 * indexes of its first generator and modulator; each run ends where the next record's begins. A
 * record must therefore be added just before its zones, and each table needs a closing record.
 */
#include "make_sound_font_subset/small_font.h"

#include <cstring>

namespace powapon::testing {
namespace {

using namespace sound_font_subset;

// The array starts as zeros and its last byte is never written, so a longer text is cut and the
// name still ends in a zero.
Name NameOf(const char* text) {
  Name name{};
  std::strncpy(name.data(), text, name.size() - 1);
  return name;
}

// The low bound goes into the low byte: Range(60, 127) is 0x7F3C.
std::uint16_t Range(int low, int high) { return std::uint16_t(low | high << 8); }

constexpr std::uint16_t kInitialFilterFc = 8;
constexpr std::uint16_t kPan = 17;
// Samples are 10 points long and start 56 apart, which leaves 46 points between them: sample 2
// covers 112 up to 122.
constexpr std::uint32_t kSpacing = 56;

// Holds references, so the zones go straight into the font's own lists.
struct Tables {
  std::vector<Bag>& bags;
  std::vector<Generator>& generators;
  std::vector<Modulator>& modulators;

  void Zone(std::initializer_list<Generator> zone, int modulatorCount = 0) {
    // The bag comes first because it records where the zone's entries are about to start.
    bags.push_back({std::uint16_t(generators.size()), std::uint16_t(modulators.size())});
    generators.insert(generators.end(), zone);
    for (int i = 0; i < modulatorCount; ++i) {
      // The first field grows with the list, so no two modulators of this font's table are alike.
      modulators.push_back({std::uint8_t(2 + modulators.size()), 0, 48, 0, 100, 0, 0, 0, 0, 0});
    }
  }
  void Close() {
    bags.push_back({std::uint16_t(generators.size()), std::uint16_t(modulators.size())});
    generators.push_back({});
    modulators.push_back({});
  }
};

}  // namespace

SoundFontFile SmallFont() {
  SoundFontFile font;
  font.info = {'i', 'f', 'i', 'l', 4, 0, 0, 0, 2, 0, 1, 0};

  const char* samples[] = {"low", "high", "left", "right", "kick", "snare"};
  for (std::uint32_t i = 0; i < 6; ++i) {
    SampleHeader sample;
    sample.name = NameOf(samples[i]);
    sample.start = i * kSpacing;
    sample.end = sample.start + 10;
    sample.loopStart = sample.start + 2;
    sample.loopEnd = sample.start + 8;
    sample.rate = 22050;
    sample.originalKey = 60;
    sample.type = 1;
    font.samples.push_back(sample);
  }
  // Left and right name each other by index. The "pad" instrument uses only sample 2, so sample 3
  // is reached through this link alone.
  font.samples[2].type = 4;
  font.samples[2].link = 3;
  font.samples[3].type = 2;
  font.samples[3].link = 2;
  font.samples.push_back({.name = NameOf("EOS")});
  // Each point is its index plus 1, from 1 to 336, so a copied point shows where it came from.
  for (std::uint32_t i = 0; i < 6 * kSpacing; ++i) font.points.push_back(std::int16_t(i + 1));

  Tables instruments{font.instrumentBags, font.instrumentGenerators, font.instrumentModulators};
  font.instruments.push_back({NameOf("keys"), std::uint16_t(font.instrumentBags.size())});
  // A first zone without a sample is global: its settings apply to the instrument's other zones.
  instruments.Zone({{kInitialFilterFc, 9000}}, 1);
  instruments.Zone({{kKeyRange, Range(0, 59)}, {kSampleId, 0}});
  instruments.Zone({{kKeyRange, Range(60, 127)}, {kSampleId, 1}});
  font.instruments.push_back({NameOf("pad"), std::uint16_t(font.instrumentBags.size())});
  instruments.Zone({{kPan, 0}, {kSampleId, 2}});
  font.instruments.push_back({NameOf("kit"), std::uint16_t(font.instrumentBags.size())});
  instruments.Zone({{kKeyRange, Range(36, 36)}, {kSampleId, 4}});
  instruments.Zone({{kKeyRange, Range(38, 38)}, {kSampleId, 5}});
  font.instruments.push_back({NameOf("EOI"), std::uint16_t(font.instrumentBags.size())});
  instruments.Close();

  Tables presets{font.presetBags, font.presetGenerators, font.presetModulators};
  const auto preset = [&](const char* name, int bank, int program) {
    font.presets.push_back({.name = NameOf(name),
                            .program = std::uint16_t(program),
                            .bank = std::uint16_t(bank),
                            .bag = std::uint16_t(font.presetBags.size())});
  };
  preset("Piano", 0, 0);
  presets.Zone({{kInstrument, 0}});
  preset("Soft", 0, 1);
  presets.Zone({{kPan, 100}}, 1);
  // Velocity picks the instrument: up to 63 plays "pad", from 64 "keys".
  presets.Zone({{kVelocityRange, Range(0, 63)}, {kInstrument, 1}});
  presets.Zone({{kVelocityRange, Range(64, 127)}, {kInstrument, 0}});
  preset("Bright", 8, 0);
  presets.Zone({{kInstrument, 0}});
  preset("Kit", 128, 0);
  presets.Zone({{kInstrument, 2}});
  preset("EOP", 0, 0);
  presets.Close();
  return font;
}

PlayedNotes Plays(std::initializer_list<std::pair<const PresetNumber, std::set<Note>>> notes,
                  std::optional<int> channel) {
  PlayedNotes played;
  for (const auto& [preset, keys] : notes) {
    // A preset listed twice keeps the later notes, and the same channel goes to all presets.
    PresetUse& use = played[preset];
    use.notes = keys;
    use.askedBy = channel;
  }
  return played;
}

}  // namespace powapon::testing
