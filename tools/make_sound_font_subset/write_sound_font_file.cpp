/*
 * Serializes a SoundFontFile into the bytes of a RIFF file, numbers lowest byte first.
 * WriteSoundFontFile drives a Writer that appends to one buffer; a size goes in as zero and is
 * patched once the content behind it is complete. The pdta chunks follow kTables and EachField, so
 * their order and field widths are changed there, not here.
 */
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "tools/make_sound_font_subset/sound_font_file.h"
#include "tools/make_sound_font_subset/sound_font_records.h"

namespace sound_font_subset {
namespace {

class Writer {
 public:
  void Number(std::uint32_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(std::uint8_t(value >> (8 * i)));
  }
  // The type of the field sets how many bytes go out, so changing a record's type changes the
  // file's layout: a std::int8_t of -3 becomes the single byte FD.
  template <typename Integer>
  requires std::is_integral_v<Integer>
  void Field(Integer number) { Number(std::uint32_t(std::make_unsigned_t<Integer>(number)), sizeof number); }
  template <typename Byte, std::size_t N>
  void Field(const std::array<Byte, N>& field) {
    for (const Byte byte : field) bytes.push_back(std::uint8_t(byte));
  }
  void Id(const char (&id)[5]) {
    for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(id[i]));
  }
  void Append(std::span<const std::uint8_t> data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
  // A chunk: its id, its size and what `body` writes, padded to an even length.
  template <typename Body>
  void Chunk(const char (&id)[5], Body body) {
    Id(id);
    // An index, not a pointer, because body grows the vector and may move its storage.
    const std::size_t sizeAt = bytes.size();
    Number(0, 4);
    body();
    // Leaves out the size field and the padding: a 5-byte body stores 5 but occupies 14 bytes with
    // its header, and an enclosing list counts all 14.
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

template <typename Record>
void WriteTable(Writer& out, const Table<Record>& table, const SoundFontFile& font) {
  out.Chunk(table.id, [&] {
    for (const Record& record : font.*table.records) {
      EachField(record, [&](const auto&... fields) { (out.Field(fields), ...); });
    }
  });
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
  out.List("pdta", [&] { std::apply([&](const auto&... tables) { (WriteTable(out, tables, font), ...); }, kTables); });
  // The RIFF size leaves out its own four bytes and the id before them.
  const std::uint32_t size = std::uint32_t(out.bytes.size() - 8);
  for (int i = 0; i < 4; ++i) out.bytes[4 + std::size_t(i)] = std::uint8_t(size >> (8 * i));
  // A member of a local is not moved implicitly, so without std::move the whole buffer would be
  // copied.
  return std::move(out.bytes);
}

}  // namespace sound_font_subset
