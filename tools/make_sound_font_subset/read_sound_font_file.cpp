#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tools/make_sound_font_subset/sound_font_file.h"

namespace sound_font_subset {
namespace {

[[noreturn]] void Refuse(const std::string& reason) { throw std::runtime_error("not a SoundFont 2 file: " + reason); }

// Little-endian fields, front to back.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool AtEnd() const { return at_ == bytes_.size(); }
  std::uint32_t Number(int size) {
    const auto field = Take(std::size_t(size));
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | field[std::size_t(i)];
    return value;
  }
  std::string Id() {
    const auto field = Take(4);
    return std::string(field.begin(), field.end());
  }
  std::span<const std::uint8_t> Take(std::size_t count) {
    if (bytes_.size() - at_ < count) Refuse("a chunk cut short");
    const auto field = bytes_.subspan(at_, count);
    at_ += count;
    return field;
  }
  template <std::size_t N>
  std::array<std::uint8_t, N> Bytes() {
    std::array<std::uint8_t, N> out;
    const auto field = Take(N);
    std::copy(field.begin(), field.end(), out.begin());
    return out;
  }
  Name ReadName() {
    Name name;
    const auto field = Take(name.size());
    std::memcpy(name.data(), field.data(), name.size());
    return name;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// The chunks of a list by id, each once.
struct Chunks {
  std::vector<std::pair<std::string, std::span<const std::uint8_t>>> found;

  std::span<const std::uint8_t> Get(const std::string& id) const {
    const auto* chunk = Find(id);
    if (!chunk) Refuse("no " + id + " chunk");
    return *chunk;
  }
  const std::span<const std::uint8_t>* Find(const std::string& id) const {
    for (const auto& [name, body] : found) {
      if (name == id) return &body;
    }
    return nullptr;
  }
};

Chunks ReadChunks(std::span<const std::uint8_t> bytes) {
  Reader in(bytes);
  Chunks chunks;
  while (!in.AtEnd()) {
    const std::string id = in.Id();
    const std::uint32_t size = in.Number(4);
    chunks.found.emplace_back(id, in.Take(size));
    if (size % 2 && !in.AtEnd()) in.Take(1);
  }
  return chunks;
}

// A list's body after its type, which must be `type`.
std::span<const std::uint8_t> ListBody(const Chunks& top, const std::string& type) {
  for (const auto& [id, body] : top.found) {
    if (id == "LIST" && body.size() >= 4 && std::string(body.begin(), body.begin() + 4) == type) {
      return body.subspan(4);
    }
  }
  Refuse("no " + type + " list");
}

// The records of a table chunk, read one by one; at least the terminal one.
template <typename Record, typename Read>
std::vector<Record> Table(const Chunks& chunks, const std::string& id, std::size_t size, Read read) {
  const auto body = chunks.Get(id);
  if (body.size() % size != 0 || body.empty()) Refuse("a " + id + " chunk that its records do not fill");
  Reader in(body);
  std::vector<Record> records;
  while (!in.AtEnd()) records.push_back(read(in));
  return records;
}

// Each record's first bag, generator or modulator runs on to the next record's: in order, and
// within the table it points into.
template <typename Record, typename Field>
void CheckRuns(const std::vector<Record>& records, Field field, std::size_t tableSize, const std::string& what) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::size_t at = field(records[i]);
    if (at >= tableSize || (i > 0 && at < std::size_t(field(records[i - 1])))) Refuse(what + " out of order or range");
  }
}

// Every generator of type `type` names an existing record.
void CheckNames(const std::vector<Generator>& generators, std::uint16_t type, std::size_t count,
                const std::string& what) {
  for (std::size_t i = 0; i + 1 < generators.size(); ++i) {
    if (generators[i].type == type && generators[i].amount + 1u >= count) Refuse("a zone names a missing " + what);
  }
}

Bag ReadBag(Reader& in) {
  Bag bag;
  bag.generator = std::uint16_t(in.Number(2));
  bag.modulator = std::uint16_t(in.Number(2));
  return bag;
}

Generator ReadGenerator(Reader& in) {
  Generator generator;
  generator.type = std::uint16_t(in.Number(2));
  generator.amount = std::uint16_t(in.Number(2));
  return generator;
}

Modulator ReadModulator(Reader& in) { return in.Bytes<10>(); }

}  // namespace

SoundFontFile ReadSoundFontFile(std::span<const std::uint8_t> bytes) {
  Reader riff(bytes);
  if (bytes.size() < 12 || riff.Id() != "RIFF") Refuse("no RIFF header");
  const std::uint32_t size = riff.Number(4);
  if (size < 4 || size > bytes.size() - 8) Refuse("a RIFF chunk cut short");
  if (riff.Id() != "sfbk") Refuse("a RIFF file of another kind");
  const Chunks top = ReadChunks(bytes.subspan(12, size - 4));

  SoundFontFile font;
  const auto info = ListBody(top, "INFO");
  font.info.assign(info.begin(), info.end());

  const Chunks sdta = ReadChunks(ListBody(top, "sdta"));
  const auto smpl = sdta.Get("smpl");
  if (smpl.size() % 2) Refuse("a smpl chunk of an odd size");
  font.points.resize(smpl.size() / 2);
  for (std::size_t i = 0; i < font.points.size(); ++i) {
    font.points[i] = std::int16_t(std::uint16_t(smpl[2 * i] | smpl[2 * i + 1] << 8));
  }
  if (const auto* sm24 = sdta.Find("sm24")) {
    if (sm24->size() < font.points.size()) Refuse("a sm24 chunk shorter than its samples");
    font.lowBytes.emplace(sm24->begin(), sm24->begin() + std::ptrdiff_t(font.points.size()));
  }

  const Chunks pdta = ReadChunks(ListBody(top, "pdta"));
  font.presets = Table<PresetHeader>(pdta, "phdr", 38, [](Reader& in) {
    PresetHeader header;
    header.name = in.ReadName();
    header.program = std::uint16_t(in.Number(2));
    header.bank = std::uint16_t(in.Number(2));
    header.bag = std::uint16_t(in.Number(2));
    header.library = in.Number(4);
    header.genre = in.Number(4);
    header.morphology = in.Number(4);
    return header;
  });
  font.presetBags = Table<Bag>(pdta, "pbag", 4, ReadBag);
  font.presetModulators = Table<Modulator>(pdta, "pmod", 10, ReadModulator);
  font.presetGenerators = Table<Generator>(pdta, "pgen", 4, ReadGenerator);
  font.instruments = Table<InstrumentHeader>(pdta, "inst", 22, [](Reader& in) {
    InstrumentHeader header;
    header.name = in.ReadName();
    header.bag = std::uint16_t(in.Number(2));
    return header;
  });
  font.instrumentBags = Table<Bag>(pdta, "ibag", 4, ReadBag);
  font.instrumentModulators = Table<Modulator>(pdta, "imod", 10, ReadModulator);
  font.instrumentGenerators = Table<Generator>(pdta, "igen", 4, ReadGenerator);
  font.samples = Table<SampleHeader>(pdta, "shdr", 46, [](Reader& in) {
    SampleHeader header;
    header.name = in.ReadName();
    header.start = in.Number(4);
    header.end = in.Number(4);
    header.loopStart = in.Number(4);
    header.loopEnd = in.Number(4);
    header.rate = in.Number(4);
    header.originalKey = std::uint8_t(in.Number(1));
    header.correction = std::int8_t(in.Number(1));
    header.link = std::uint16_t(in.Number(2));
    header.type = std::uint16_t(in.Number(2));
    return header;
  });

  const auto bagOf = [](const auto& header) { return header.bag; };
  CheckRuns(font.presets, bagOf, font.presetBags.size(), "a preset's zones");
  CheckRuns(font.instruments, bagOf, font.instrumentBags.size(), "an instrument's zones");
  const auto generatorOf = [](const Bag& bag) { return bag.generator; };
  const auto modulatorOf = [](const Bag& bag) { return bag.modulator; };
  CheckRuns(font.presetBags, generatorOf, font.presetGenerators.size(), "a zone's generators");
  CheckRuns(font.presetBags, modulatorOf, font.presetModulators.size(), "a zone's modulators");
  CheckRuns(font.instrumentBags, generatorOf, font.instrumentGenerators.size(), "a zone's generators");
  CheckRuns(font.instrumentBags, modulatorOf, font.instrumentModulators.size(), "a zone's modulators");
  CheckNames(font.presetGenerators, kInstrument, font.instruments.size(), "instrument");
  CheckNames(font.instrumentGenerators, kSampleId, font.samples.size(), "sample");
  for (std::size_t i = 0; i + 1 < font.samples.size(); ++i) {
    const SampleHeader& sample = font.samples[i];
    if (sample.start > sample.end || sample.end > font.points.size()) Refuse("a sample outside the sample data");
    if ((sample.type & kStereoTypes) && sample.link + 1u >= font.samples.size()) Refuse("a sample linked to none");
  }
  return font;
}

}  // namespace sound_font_subset
