#include "tools/make_sound_font_subset/subset.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace sound_font_subset {
namespace {

// The points a SoundFont keeps after each sample, which interpolation may read.
constexpr std::uint32_t kTrailingPoints = 46;

struct Range {
  int low = 0;
  int high = 127;
  bool Holds(int value) const { return low <= value && value <= high; }
};

// A zone's generators of one table, and whether its note ranges hold a note. A range counts only
// where the format puts it, first (the velocity range after the key range if both are there):
// anywhere else the zone is taken to hold every note, so that no zone a synthesizer could play is
// left out.
struct Zone {
  std::span<const Generator> generators;

  Range Keys() const { return RangeAt(0, kKeyRange); }
  Range Velocities() const {
    const bool afterKeys = !generators.empty() && generators[0].type == kKeyRange;
    return RangeAt(afterKeys ? 1 : 0, kVelocityRange);
  }
  bool Holds(const Note& note) const { return Keys().Holds(note.key) && Velocities().Holds(note.velocity); }
  // The record the zone names, the instrument of a preset zone or the sample of an instrument
  // zone: its last generator.
  std::optional<int> Names(std::uint16_t type) const {
    if (generators.empty() || generators.back().type != type) return std::nullopt;
    return generators.back().amount;
  }

 private:
  Range RangeAt(std::size_t at, std::uint16_t type) const {
    if (at >= generators.size() || generators[at].type != type) return {};
    return {generators[at].amount & 0xFF, generators[at].amount >> 8};
  }
};

// The zones of one level: presets and their zones, or instruments and theirs.
struct Level {
  const std::vector<Bag>& bags;
  const std::vector<Generator>& generators;
  const std::vector<Modulator>& modulators;
  std::uint16_t names;  // the generator that names the record of the level below

  Zone ZoneAt(std::size_t bag) const {
    const std::size_t from = bags[bag].generator, to = bags[bag + 1].generator;
    return {std::span(generators).subspan(from, to - from)};
  }
};

// The zones to keep of one preset or instrument, whose bags run from `first` to `last`: the global
// zone, and each zone that names a record and holds one of the notes; `reached` gets, for each
// record named, the notes that reach it.
std::vector<std::size_t> KeptZones(const Level& level, std::size_t first, std::size_t last, const std::set<Note>& notes,
                                   std::map<int, std::set<Note>>& reached) {
  std::vector<std::size_t> kept;
  for (std::size_t bag = first; bag < last; ++bag) {
    const Zone zone = level.ZoneAt(bag);
    const auto named = zone.Names(level.names);
    if (!named) {
      if (bag == first) kept.push_back(bag);  // the global zone; elsewhere a zone without a record sounds nothing
      continue;
    }
    std::set<Note> held;
    for (const Note& note : notes) {
      if (zone.Holds(note)) held.insert(note);
    }
    if (held.empty()) continue;
    kept.push_back(bag);
    reached[*named].insert(held.begin(), held.end());
  }
  return kept;
}

// Copies the zones into the subset's tables of the level, renumbering the record each one names.
void AppendZones(const Level& from, const std::vector<std::size_t>& zones, const std::map<int, int>& renumbered,
                 std::vector<Bag>& bags, std::vector<Generator>& generators, std::vector<Modulator>& modulators) {
  for (const std::size_t bag : zones) {
    bags.push_back({std::uint16_t(generators.size()), std::uint16_t(modulators.size())});
    const Zone zone = from.ZoneAt(bag);
    for (Generator generator : zone.generators) {
      if (generator.type == from.names) generator.amount = std::uint16_t(renumbered.at(generator.amount));
      generators.push_back(generator);
    }
    const auto modulatorsFrom = from.bags[bag].modulator, modulatorsTo = from.bags[bag + 1].modulator;
    modulators.insert(modulators.end(), from.modulators.begin() + modulatorsFrom,
                      from.modulators.begin() + modulatorsTo);
  }
}

// The terminal records that close the level's tables.
void CloseTables(const Level& from, std::vector<Bag>& bags, std::vector<Generator>& generators,
                 std::vector<Modulator>& modulators) {
  bags.push_back({std::uint16_t(generators.size()), std::uint16_t(modulators.size())});
  generators.push_back(from.generators.back());
  modulators.push_back(from.modulators.back());
}

std::map<int, int> Renumber(const std::map<int, std::set<Note>>& kept) {
  std::map<int, int> renumbered;
  for (const auto& [index, notes] : kept) renumbered.emplace(index, int(renumbered.size()));
  return renumbered;
}

// A run of the sample data that the subset keeps, and where it goes.
struct Block {
  std::uint32_t from;
  std::uint32_t to;
  std::uint32_t at = 0;
};

// The runs of points that the samples and the points after them cover, overlaps joined.
std::vector<Block> BlocksOf(const SoundFontFile& font, const std::map<int, int>& samples) {
  std::vector<Block> spans;
  const auto total = std::uint32_t(font.points.size());
  for (const auto& [index, unused] : samples) {
    const SampleHeader& sample = font.samples[std::size_t(index)];
    spans.push_back({sample.start, std::min(total, sample.end + kTrailingPoints)});
  }
  std::sort(spans.begin(), spans.end(), [](const Block& a, const Block& b) { return a.from < b.from; });
  std::vector<Block> blocks;
  for (const Block& span : spans) {
    if (!blocks.empty() && span.from < blocks.back().to) {
      blocks.back().to = std::max(blocks.back().to, span.to);
    } else {
      blocks.push_back(span);
    }
  }
  std::uint32_t at = 0;
  for (Block& block : blocks) {
    block.at = at;
    at += block.to - block.from;
  }
  return blocks;
}

template <typename Point>
std::vector<Point> CopyBlocks(const std::vector<Point>& points, const std::vector<Block>& blocks) {
  std::vector<Point> copied;
  for (const Block& block : blocks) copied.insert(copied.end(), points.begin() + block.from, points.begin() + block.to);
  return copied;
}

// The sample moved with the block that holds its start: its end and loop keep their distances.
SampleHeader Moved(SampleHeader sample, const std::vector<Block>& blocks, const std::map<int, int>& renumbered) {
  const auto block = std::find_if(blocks.begin(), blocks.end(),
                                  [&](const Block& b) { return b.from <= sample.start && sample.start <= b.to; });
  const std::int64_t shift = std::int64_t(block->at) - block->from;
  const auto move = [&](std::uint32_t& point) { point = std::uint32_t(std::max<std::int64_t>(0, point + shift)); };
  move(sample.start);
  move(sample.end);
  move(sample.loopStart);
  move(sample.loopEnd);
  sample.link = (sample.type & kStereoTypes) ? std::uint16_t(renumbered.at(sample.link)) : 0;
  return sample;
}

bool Has(const SoundFontFile& font, const PresetNumber& preset) {
  return std::any_of(font.presets.begin(), font.presets.end() - 1, [&](const PresetHeader& header) {
    return header.bank == preset.bank && header.program == preset.program;
  });
}

}  // namespace

void CheckPresets(const SoundFontFile& font, const PlayedNotes& notes) {
  for (const auto& [preset, use] : notes) {
    if (!use.askedBy || Has(font, preset)) continue;
    throw std::runtime_error("channel " + std::to_string(*use.askedBy + 1) + " asks for bank " +
                             std::to_string(preset.bank) + " program " + std::to_string(preset.program) +
                             " (counted from 0), which the SoundFont does not have: FluidSynth would play "
                             "another preset in its place, or none");
  }
}

SoundFontFile Subset(const SoundFontFile& font, const PlayedNotes& notes) {
  const Level presetLevel{font.presetBags, font.presetGenerators, font.presetModulators, kInstrument};
  const Level instrumentLevel{font.instrumentBags, font.instrumentGenerators, font.instrumentModulators, kSampleId};

  // Top down: the presets' zones, which name the instruments, whose zones name the samples.
  std::vector<std::pair<std::size_t, std::vector<std::size_t>>> presets;
  std::map<int, std::set<Note>> instrumentNotes;
  for (std::size_t i = 0; i + 1 < font.presets.size(); ++i) {
    const PresetHeader& header = font.presets[i];
    const auto use = notes.find({header.bank, header.program});
    if (use == notes.end()) continue;
    presets.emplace_back(
        i, KeptZones(presetLevel, header.bag, font.presets[i + 1].bag, use->second.notes, instrumentNotes));
  }
  std::vector<std::pair<std::size_t, std::vector<std::size_t>>> instruments;
  std::map<int, std::set<Note>> sampleNotes;
  for (const auto& [index, reaching] : instrumentNotes) {
    const std::size_t i = std::size_t(index);
    instruments.emplace_back(
        i, KeptZones(instrumentLevel, font.instruments[i].bag, font.instruments[i + 1].bag, reaching, sampleNotes));
  }
  // A stereo sample keeps its partner.
  for (auto kept = sampleNotes; !kept.empty();) {
    std::map<int, std::set<Note>> partners;
    for (const auto& [index, unused] : kept) {
      const SampleHeader& sample = font.samples[std::size_t(index)];
      if ((sample.type & kStereoTypes) && !sampleNotes.contains(sample.link)) partners[sample.link];
    }
    sampleNotes.insert(partners.begin(), partners.end());
    kept = partners;
  }
  const std::map<int, int> newInstrument = Renumber(instrumentNotes);
  const std::map<int, int> newSample = Renumber(sampleNotes);

  SoundFontFile subset;
  subset.info = font.info;
  for (const auto& [index, zones] : presets) {
    PresetHeader header = font.presets[index];
    header.bag = std::uint16_t(subset.presetBags.size());
    subset.presets.push_back(header);
    AppendZones(presetLevel, zones, newInstrument, subset.presetBags, subset.presetGenerators, subset.presetModulators);
  }
  PresetHeader lastPreset = font.presets.back();
  lastPreset.bag = std::uint16_t(subset.presetBags.size());
  subset.presets.push_back(lastPreset);
  CloseTables(presetLevel, subset.presetBags, subset.presetGenerators, subset.presetModulators);

  for (const auto& [index, zones] : instruments) {
    InstrumentHeader header = font.instruments[index];
    header.bag = std::uint16_t(subset.instrumentBags.size());
    subset.instruments.push_back(header);
    AppendZones(instrumentLevel, zones, newSample, subset.instrumentBags, subset.instrumentGenerators,
                subset.instrumentModulators);
  }
  InstrumentHeader lastInstrument = font.instruments.back();
  lastInstrument.bag = std::uint16_t(subset.instrumentBags.size());
  subset.instruments.push_back(lastInstrument);
  CloseTables(instrumentLevel, subset.instrumentBags, subset.instrumentGenerators, subset.instrumentModulators);

  const std::vector<Block> blocks = BlocksOf(font, newSample);
  subset.points = CopyBlocks(font.points, blocks);
  if (font.lowBytes) subset.lowBytes = CopyBlocks(*font.lowBytes, blocks);
  for (const auto& [index, unused] : newSample) {
    subset.samples.push_back(Moved(font.samples[std::size_t(index)], blocks, newSample));
  }
  subset.samples.push_back(font.samples.back());
  return subset;
}

}  // namespace sound_font_subset
