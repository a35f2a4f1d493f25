#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <vector>

#include "tools/make_sound_font_subset/sound_font_file.h"

namespace sound_font_subset {

// Calls visit with the fields of a record, in the order and at the widths the file holds them: a
// number as wide as its type, a name or a modulator as its bytes.
template <typename Record, typename Visit>
constexpr void EachField(Record& r, Visit&& visit) {
  using Plain = std::remove_const_t<Record>;
  if constexpr (std::is_same_v<Plain, PresetHeader>) {
    visit(r.name, r.program, r.bank, r.bag, r.library, r.genre, r.morphology);
  } else if constexpr (std::is_same_v<Plain, InstrumentHeader>) {
    visit(r.name, r.bag);
  } else if constexpr (std::is_same_v<Plain, Bag>) {
    visit(r.generator, r.modulator);
  } else if constexpr (std::is_same_v<Plain, Generator>) {
    visit(r.type, r.amount);
  } else if constexpr (std::is_same_v<Plain, Modulator>) {
    visit(r);
  } else {
    static_assert(std::is_same_v<Plain, SampleHeader>);
    visit(r.name, r.start, r.end, r.loopStart, r.loopEnd, r.rate, r.originalKey, r.correction, r.link, r.type);
  }
}

template <typename Record>
constexpr std::size_t kRecordSize = [] {
  Record record{};
  std::size_t size = 0;
  EachField(record, [&](const auto&... fields) { size = (sizeof fields + ...); });
  return size;
}();

// A chunk of the pdta list and the table of the font it holds.
template <typename Record>
struct Table {
  const char (&id)[5];
  std::vector<Record> SoundFontFile::*records;
};
template <typename Record>
Table(const char (&)[5], std::vector<Record> SoundFontFile::*) -> Table<Record>;

// The pdta list's chunks in the order the file holds them.
inline const auto kTables =
    std::make_tuple(Table{"phdr", &SoundFontFile::presets}, Table{"pbag", &SoundFontFile::presetBags},
                    Table{"pmod", &SoundFontFile::presetModulators}, Table{"pgen", &SoundFontFile::presetGenerators},
                    Table{"inst", &SoundFontFile::instruments}, Table{"ibag", &SoundFontFile::instrumentBags},
                    Table{"imod", &SoundFontFile::instrumentModulators},
                    Table{"igen", &SoundFontFile::instrumentGenerators}, Table{"shdr", &SoundFontFile::samples});

}  // namespace sound_font_subset
