/*
 * Parses a SoundFont 2 file held in memory into one struct, or throws with the reason. The RIFF
 * body is split into lists and the lists into chunks, and a bounds-checked cursor reads the
 * fields. One generic table reader serves all record types: it walks the shared list of tables and
 * takes each field's width from its type. Indexes between tables are checked after the tables are
 * loaded, because each check needs the size of the table pointed into.
 */
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>

#include "tools/make_sound_font_subset/sound_font_file.h"
#include "tools/make_sound_font_subset/sound_font_records.h"

namespace sound_font_subset {
namespace {

[[noreturn]] void Refuse(const std::string& reason) { throw std::runtime_error("not a SoundFont 2 file: " + reason); }

// Little-endian fields, front to back.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool AtEnd() const { return at_ == bytes_.size(); }
  std::uint32_t Number(std::size_t size) {
    const auto field = Take(size);
    std::uint32_t value = 0;
    // Goes from the last byte to the first, so the first ends up lowest: the bytes 10 27 give
    // 0x2710, which is 10000. The result holds at most 4 bytes.
    for (std::size_t i = size; i-- > 0;) value = value << 8 | field[i];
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
  // The member's own type sets how many bytes are read, so changing the type of a record's field
  // also changes the layout expected in the file.
  template <typename Integer>
  requires std::is_integral_v<Integer>
  void Field(Integer& number) { number = Integer(Number(sizeof number)); }
  template <typename Byte, std::size_t N>
  void Field(std::array<Byte, N>& bytes) {
    std::memcpy(bytes.data(), Take(N).data(), N);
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
  // The first match wins; a later chunk with the same id is ignored.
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
    // A chunk of odd size is followed by a pad byte that its size leaves out. A missing pad at the
    // very end is accepted.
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
template <typename Record>
void ReadTable(const Chunks& chunks, const Table<Record>& table, SoundFontFile& font) {
  const std::string id(table.id, 4);
  const auto body = chunks.Get(id);
  // With 4-byte records, 12 bytes pass and 10 are refused. The loop below counts on whole records
  // to stop exactly at the end of the body.
  if (body.size() % kRecordSize<Record> != 0 || body.empty()) Refuse("a " + id + " chunk that its records do not fill");
  Reader in(body);
  std::vector<Record>& records = font.*table.records;
  while (!in.AtEnd()) {
    Record record{};
    // The comma fold reads the fields from left to right as EachField passes them, so that order
    // has to be the order in the file.
    EachField(record, [&](auto&... fields) { (in.Field(fields), ...); });
    records.push_back(record);
  }
}

// Each record's first bag, generator or modulator runs on to the next record's: in order, and
// within the table it points into.
template <typename Record, typename Field>
void CheckRuns(const std::vector<Record>& records, Field field, std::size_t tableSize, const std::string& what) {
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::size_t at = field(records[i]);
    // Equal neighbours are allowed and mean an empty run. For a table of 6, the starts 0, 2, 2, 5
    // pass, 0, 3, 2 fails on order, and a start of 6 fails on range.
    if (at >= tableSize || (i > 0 && at < std::size_t(field(records[i - 1])))) Refuse(what + " out of order or range");
  }
}

// Every generator of type `type` names an existing record.
void CheckNames(const std::vector<Generator>& generators, std::uint16_t type, std::size_t count,
                const std::string& what) {
  for (std::size_t i = 0; i + 1 < generators.size(); ++i) {
    // The count includes the terminal record, which no zone may name: of 3 records, 0 and 1 pass
    // and 2 is refused.
    if (generators[i].type == type && generators[i].amount + 1u >= count) Refuse("a zone names a missing " + what);
  }
}

}  // namespace

SoundFontFile ReadSoundFontFile(std::span<const std::uint8_t> bytes) {
  Reader riff(bytes);
  if (bytes.size() < 12 || riff.Id() != "RIFF") Refuse("no RIFF header");
  const std::uint32_t size = riff.Number(4);
  // The stated size counts from byte 8 on, the four-byte type included. A file of 100 bytes may
  // state at most 92, and bytes beyond the stated size are ignored.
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
    // Keeps one low byte per point, which drops a pad byte that the chunk's size counts: 3 points
    // with 4 bytes of sm24 keep 3.
    font.lowBytes.emplace(sm24->begin(), sm24->begin() + std::ptrdiff_t(font.points.size()));
  }

  const Chunks pdta = ReadChunks(ListBody(top, "pdta"));
  // Calls ReadTable once per entry of kTables; each entry names the font member it fills.
  std::apply([&](const auto&... tables) { (ReadTable(pdta, tables, font), ...); }, kTables);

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
  // The last header is the terminal one and describes no sample, so it is left out. A sample's end
  // is exclusive and may equal the number of points.
  for (std::size_t i = 0; i + 1 < font.samples.size(); ++i) {
    const SampleHeader& sample = font.samples[i];
    if (sample.start > sample.end || sample.end > font.points.size()) Refuse("a sample outside the sample data");
    // The link is looked at only for stereo types; other samples may hold any value there.
    if ((sample.type & kStereoTypes) && sample.link + 1u >= font.samples.size()) Refuse("a sample linked to none");
  }
  return font;
}

}  // namespace sound_font_subset
