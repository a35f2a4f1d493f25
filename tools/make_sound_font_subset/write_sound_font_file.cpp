#include <span>
#include <utility>

#include "tools/make_sound_font_subset/sound_font_file.h"

namespace sound_font_subset {
namespace {

class Writer {
 public:
  void Number(std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(std::uint8_t(value >> (8 * i)));
  }
  void Id(const char (&id)[5]) {
    for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(id[i]));
  }
  void Append(std::span<const std::uint8_t> data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
  void AppendName(const Name& name) { bytes.insert(bytes.end(), name.begin(), name.end()); }
  // A chunk: its id, its size and what `body` writes, padded to an even length.
  template <typename Body>
  void Chunk(const char (&id)[5], Body body) {
    Id(id);
    const std::size_t sizeAt = bytes.size();
    Number(0, 4);
    body();
    const std::uint32_t size = std::uint32_t(bytes.size() - sizeAt - 4);
    for (int i = 0; i < 4; ++i) bytes[sizeAt + std::size_t(i)] = std::uint8_t(size >> (8 * i));
    if (size % 2) bytes.push_back(0);
  }
  template <typename Body>
  void List(const char (&type)[5], Body body) {
    Chunk("LIST", [&] {
      Id(type);
      body();
    });
  }

  std::vector<std::uint8_t> bytes;
};

void WriteBags(Writer& out, const std::vector<Bag>& bags) {
  for (const Bag& bag : bags) {
    out.Number(bag.generator, 2);
    out.Number(bag.modulator, 2);
  }
}

void WriteGenerators(Writer& out, const std::vector<Generator>& generators) {
  for (const Generator& generator : generators) {
    out.Number(generator.type, 2);
    out.Number(generator.amount, 2);
  }
}

void WriteModulators(Writer& out, const std::vector<Modulator>& modulators) {
  for (const Modulator& modulator : modulators) out.Append(modulator);
}

}  // namespace

std::vector<std::uint8_t> WriteSoundFontFile(const SoundFontFile& font) {
  Writer out;
  out.Id("RIFF");
  out.Number(0, 4);
  out.Id("sfbk");
  out.List("INFO", [&] { out.Append(font.info); });
  out.List("sdta", [&] {
    out.Chunk("smpl", [&] {
      for (const std::int16_t point : font.points) out.Number(std::uint16_t(point), 2);
    });
    if (font.lowBytes) {
      out.Chunk("sm24", [&] {
        out.Append(*font.lowBytes);
        if (font.lowBytes->size() % 2) out.Number(0, 1);  // counted in its size, unlike a chunk's padding
      });
    }
  });
  out.List("pdta", [&] {
    out.Chunk("phdr", [&] {
      for (const PresetHeader& header : font.presets) {
        out.AppendName(header.name);
        out.Number(header.program, 2);
        out.Number(header.bank, 2);
        out.Number(header.bag, 2);
        out.Number(header.library, 4);
        out.Number(header.genre, 4);
        out.Number(header.morphology, 4);
      }
    });
    out.Chunk("pbag", [&] { WriteBags(out, font.presetBags); });
    out.Chunk("pmod", [&] { WriteModulators(out, font.presetModulators); });
    out.Chunk("pgen", [&] { WriteGenerators(out, font.presetGenerators); });
    out.Chunk("inst", [&] {
      for (const InstrumentHeader& header : font.instruments) {
        out.AppendName(header.name);
        out.Number(header.bag, 2);
      }
    });
    out.Chunk("ibag", [&] { WriteBags(out, font.instrumentBags); });
    out.Chunk("imod", [&] { WriteModulators(out, font.instrumentModulators); });
    out.Chunk("igen", [&] { WriteGenerators(out, font.instrumentGenerators); });
    out.Chunk("shdr", [&] {
      for (const SampleHeader& header : font.samples) {
        out.AppendName(header.name);
        out.Number(header.start, 4);
        out.Number(header.end, 4);
        out.Number(header.loopStart, 4);
        out.Number(header.loopEnd, 4);
        out.Number(header.rate, 4);
        out.Number(header.originalKey, 1);
        out.Number(std::uint8_t(header.correction), 1);
        out.Number(header.link, 2);
        out.Number(header.type, 2);
      }
    });
  });
  const std::uint32_t size = std::uint32_t(out.bytes.size() - 8);
  for (int i = 0; i < 4; ++i) out.bytes[4 + std::size_t(i)] = std::uint8_t(size >> (8 * i));
  return std::move(out.bytes);
}

}  // namespace sound_font_subset
