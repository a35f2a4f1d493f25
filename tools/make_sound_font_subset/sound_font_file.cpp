/*
 * Converts a SoundFont 2 file to an in-memory font and back. Reading splits the RIFF body into
 * lists and chunks, decodes each table with a small reader per record type, and then checks the
 * indexes that lead from one table into another. Writing sends the same chunks into one growing
 * buffer and fills in each size once its body is there. Both halves spell out the fields by hand,
 * so a change of order or width in one needs the same change in the other. Terminal records stay
 * in the tables in memory.
 */
#include "tools/make_sound_font_subset/sound_font_file.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace sound_font_subset {
namespace {

// Being noreturn, it can end a function that has a result, as ListBody does, without a return
// after it.
[[noreturn]] void Refuse(const std::string& reason) { throw std::runtime_error("not a SoundFont 2 file: " + reason); }

// Little-endian fields, front to back.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool AtEnd() const { return at_ == bytes_.size(); }
  // Takes 1 to 4 bytes. The highest byte is last in the file, so the loop runs backwards: for the
  // bytes 34 12 it starts with 0x12 and ends with 0x1234.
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
  // The other reads all come through here, so this holds the one bounds check. The result is a
  // view into the input and not a copy, so it lasts only as long as the caller's bytes.
  std::span<const std::uint8_t> Take(std::size_t count) {
    // Compares with what is left and does not add count to at_, since that sum could wrap where
    // std::size_t has 32 bits. at_ never passes the end, so the subtraction cannot wrap.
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
  // Copies the whole fixed-width field without looking for a terminating zero, so whatever follows
  // the name is written back unchanged.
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

// Appends to a public buffer, which lets the chunk and RIFF sizes be patched in after their bodies
// are written.
class Writer {
 public:
  void Number(std::uint32_t value, int size) {
    // Lowest byte first, the mirror of the reader: 10000 in 2 bytes goes out as 10 27. Bits above
    // the given size are dropped.
    for (int i = 0; i < size; ++i) bytes.push_back(std::uint8_t(value >> (8 * i)));
  }
  // The array of 5 makes the compiler accept only four-letter literals; their closing zero is not
  // written.
  void Id(const char (&id)[5]) {
    for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(id[i]));
  }
  void Append(std::span<const std::uint8_t> data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
  void AppendName(const Name& name) { bytes.insert(bytes.end(), name.begin(), name.end()); }
  // A chunk: its id, its size and what `body` writes, padded to an even length.
  template <typename Body>
  void Chunk(const char (&id)[5], Body body) {
    Id(id);
    // Remembers a position and not a pointer, because the body makes the vector grow and may move
    // its storage.
    const std::size_t sizeAt = bytes.size();
    // Holds the place of the size until the body has been written.
    Number(0, 4);
    body();
    // The 4 takes off the size field itself. Chunks nested in the body are counted whole, with
    // their headers and padding.
    const std::uint32_t size = std::uint32_t(bytes.size() - sizeAt - 4);
    for (int i = 0; i < 4; ++i) bytes[sizeAt + std::size_t(i)] = std::uint8_t(size >> (8 * i));
    // The pad comes after the size is taken, so it is not counted: a 5-byte body states 5 and
    // takes 14 bytes with its header and pad.
    if (size % 2) bytes.push_back(0);
  }
  template <typename Body>
  void List(const char (&type)[5], Body body) {
    // The type is written inside the chunk, so the list's size includes its 4 bytes, as ListBody
    // expects when reading.
    Chunk("LIST", [&] {
      Id(type);
      body();
    });
  }

  std::vector<std::uint8_t> bytes;
};

// The chunks of a list by id, each once.
struct Chunks {
  std::vector<std::pair<std::string, std::span<const std::uint8_t>>> found;

  std::span<const std::uint8_t> Get(const std::string& id) const {
    const auto* chunk = Find(id);
    if (!chunk) Refuse("no " + id + " chunk");
    return *chunk;
  }
  // Gives null for a missing chunk so that an optional one can be probed; Get turns the same case
  // into an error.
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
    // Only one level is split. The body of a LIST stays a plain span until ListBody picks it out
    // and it is passed here again.
    chunks.found.emplace_back(id, in.Take(size));
    if (size % 2 && !in.AtEnd()) in.Take(1);
  }
  return chunks;
}

// A list's body after its type, which must be `type`.
std::span<const std::uint8_t> ListBody(const Chunks& top, const std::string& type) {
  for (const auto& [id, body] : top.found) {
    // The length is tested before the type is read, so a list too short to hold a type is passed
    // over.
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
  // The size must equal what the read function consumes per record. This check uses the size, but
  // the loop below advances by what read takes, so a mismatch would shift later records or run
  // past the end.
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
    // A record's run ends where the next one starts, so starts may repeat but not go back. With 4
    // bags, presets starting at 0, 1, 3 pass: the first has bag 0, the second bags 1 and 2, and
    // the terminal record points at bag 3.
    if (at >= tableSize || (i > 0 && at < std::size_t(field(records[i - 1])))) Refuse(what + " out of order or range");
  }
}

// Every generator of type `type` names an existing record.
void CheckNames(const std::vector<Generator>& generators, std::uint16_t type, std::size_t count,
                const std::string& what) {
  // Stops before the terminal generator, whose amount names nothing.
  for (std::size_t i = 0; i + 1 < generators.size(); ++i) {
    // The last record counted is the terminal one and cannot be named, hence the 1 added. Adding
    // it as unsigned also keeps an amount of 65535 from wrapping to 0.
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

// Kept as raw bytes, as reading and writing need none of the fields inside.
Modulator ReadModulator(Reader& in) { return in.Bytes<10>(); }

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

SoundFontFile ReadSoundFontFile(std::span<const std::uint8_t> bytes) {
  Reader riff(bytes);
  // Twelve bytes cover the id, the size and the type. The length is tested first, so a shorter
  // input is refused with this message before anything is read.
  if (bytes.size() < 12 || riff.Id() != "RIFF") Refuse("no RIFF header");
  const std::uint32_t size = riff.Number(4);
  if (size < 4 || size > bytes.size() - 8) Refuse("a RIFF chunk cut short");
  if (riff.Id() != "sfbk") Refuse("a RIFF file of another kind");
  // Starts after the 12 header bytes; the 4 taken off is the type, which the stated size includes.
  const Chunks top = ReadChunks(bytes.subspan(12, size - 4));

  SoundFontFile font;
  const auto info = ListBody(top, "INFO");
  // The INFO chunks are not parsed but carried over as one block of bytes.
  font.info.assign(info.begin(), info.end());

  const Chunks sdta = ReadChunks(ListBody(top, "sdta"));
  const auto smpl = sdta.Get("smpl");
  if (smpl.size() % 2) Refuse("a smpl chunk of an odd size");
  font.points.resize(smpl.size() / 2);
  for (std::size_t i = 0; i < font.points.size(); ++i) {
    // Goes through the unsigned type to keep the bit pattern: the bytes FE FF make 0xFFFE, which
    // is the point -2.
    font.points[i] = std::int16_t(std::uint16_t(smpl[2 * i] | smpl[2 * i + 1] << 8));
  }
  if (const auto* sm24 = sdta.Find("sm24")) {
    if (sm24->size() < font.points.size()) Refuse("a sm24 chunk shorter than its samples");
    // One low byte belongs to each point, so anything beyond that count, such as a counted pad
    // byte, is cut off here.
    font.lowBytes.emplace(sm24->begin(), sm24->begin() + std::ptrdiff_t(font.points.size()));
  }

  const Chunks pdta = ReadChunks(ListBody(top, "pdta"));
  // A record's 38 bytes are a 20-byte name, three 2-byte numbers and three 4-byte ones.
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
  // The 46 bytes are a 20-byte name, five 4-byte numbers, two single bytes and two 2-byte numbers.
  font.samples = Table<SampleHeader>(pdta, "shdr", 46, [](Reader& in) {
    SampleHeader header;
    header.name = in.ReadName();
    header.start = in.Number(4);
    header.end = in.Number(4);
    header.loopStart = in.Number(4);
    header.loopEnd = in.Number(4);
    header.rate = in.Number(4);
    header.originalKey = std::uint8_t(in.Number(1));
    // The correction is signed: the byte FF is read as -1.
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
    // Only stereo types need a partner, and it must be a real sample: with 5 headers, links 0 to 3
    // pass and 4, the terminal one, is refused.
    if ((sample.type & kStereoTypes) && sample.link + 1u >= font.samples.size()) Refuse("a sample linked to none");
  }
  return font;
}

// Writes the tables as they are, without the checks made on reading. The caller must have put a
// terminal record at the end of each table and kept the indexes in step.
std::vector<std::uint8_t> WriteSoundFontFile(const SoundFontFile& font) {
  Writer out;
  out.Id("RIFF");
  // The RIFF size is only known at the end, so zeros hold bytes 4 to 7 until then.
  out.Number(0, 4);
  out.Id("sfbk");
  out.List("INFO", [&] { out.Append(font.info); });
  out.List("sdta", [&] {
    out.Chunk("smpl", [&] {
      for (const std::int16_t point : font.points) out.Number(std::uint16_t(point), 2);
    });
    // A font without low bytes gets no sm24 chunk at all, which the reader accepts as 16-bit
    // samples.
    if (font.lowBytes) {
      out.Chunk("sm24", [&] {
        out.Append(*font.lowBytes);
        // With 3 points the chunk holds 4 bytes and states 4, so Chunk adds no pad of its own; the
        // reader then keeps the first 3.
        if (font.lowBytes->size() % 2) out.Number(0, 1);  // counted in its size, unlike a chunk's padding
      });
    }
  });
  // The nine tables go out in the order the SoundFont 2 format lays down. The reader above finds
  // them by id and would not notice a change, but other programs may.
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
        // The cast keeps the bit pattern of a negative correction, so -1 goes out as FF and is
        // read back as -1.
        out.Number(std::uint8_t(header.correction), 1);
        out.Number(header.link, 2);
        out.Number(header.type, 2);
      }
    });
  });
  // The 8 takes off the RIFF id and the size field, which matches the limit tested on reading.
  const std::uint32_t size = std::uint32_t(out.bytes.size() - 8);
  for (int i = 0; i < 4; ++i) out.bytes[4 + std::size_t(i)] = std::uint8_t(size >> (8 * i));
  // The buffer is a member of a local object, so a plain return would copy it; the move hands it
  // over.
  return std::move(out.bytes);
}

}  // namespace sound_font_subset
