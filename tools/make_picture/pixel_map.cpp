/*
 * Reads a text picture line by line into a PixelMap. A section state moves from header to palette
 * to pixels: palette lines fill a table indexed by character, and the characters of a pixel row
 * are then looked up in it and appended to the map. Mistakes throw SourceError, with the line
 * number where one line is to blame.
 */
#include "tools/make_picture/pixel_map.h"

#include <array>
#include <optional>
#include <set>

namespace powapon::make_picture {
namespace {

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

[[noreturn]] void Fail(int line, const std::string& what) {
  throw SourceError("line " + std::to_string(line) + ": " + what);
}

std::optional<Argb> ParseColour(std::string_view text) {
  if (text == "none") return kTransparent;
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  // The alpha starts in the low byte and the six digits shift it up by 24 bits: #2B2D6E becomes
  // 0xFF2B2D6E. Opaque black is therefore 0xFF000000 and stays distinct from kTransparent.
  Argb colour = 0xFF;
  for (char c : text.substr(1)) {
    int digit;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    else
      return std::nullopt;
    colour = colour * 16 + Argb(digit);
  }
  return colour;
}

// Accepts printable ASCII without the space. '#' is left out because a palette line starting with
// it is skipped as a comment.
bool IsPixelCharacter(char c) { return c > ' ' && c < 127 && c != '#'; }

// "P #FF7EB9 pink body": the character, its colour and a name of at least one word.
void ParsePaletteLine(std::string_view line, int number, std::array<std::optional<Argb>, 128>& palette) {
  if (line.size() < 2 || !IsPixelCharacter(line[0]) || (line[1] != ' ' && line[1] != '\t'))
    Fail(number, "a palette line starts with one character (not '#' or a space), then a space");
  const std::string_view rest = Trim(line.substr(1));
  const auto space = rest.find_first_of(" \t");
  const auto colour = ParseColour(rest.substr(0, space));
  if (!colour) Fail(number, "a palette colour is written #RRGGBB or none");
  if (space == std::string_view::npos || Trim(rest.substr(space)).empty())
    Fail(number, "a palette colour needs a name");
  // The character test above keeps this index below 128.
  auto& entry = palette[static_cast<unsigned char>(line[0])];
  if (entry) Fail(number, std::string("'") + line[0] + "' is in the palette twice");
  entry = colour;
}

}  // namespace

PixelMap ParsePixelMap(std::string_view source) {
  enum class Section { Header, Palette, Pixels } section = Section::Header;
  std::array<std::optional<Argb>, 128> palette{};
  std::set<Argb> used;
  PixelMap map;
  int number = 0;
  int blank_rows = 0;
  while (!source.empty()) {
    const auto end = source.find('\n');
    std::string_view line = source.substr(0, end);
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (section == Section::Pixels) {
      if (Trim(line).empty()) {
        ++blank_rows;  // allowed only at the end of the file
        continue;
      }
      // Blank rows are counted and not refused at once, since they matter only when another row
      // follows.
      if (blank_rows > 0) Fail(number, "a blank line inside the pixels");
      // The first row sets the width. Rows are not trimmed, so a stray trailing space counts as a
      // pixel and is refused.
      if (map.Height > 0 && int(line.size()) != map.Width)
        Fail(number,
             "row is " + std::to_string(line.size()) + " pixels wide, the first row " + std::to_string(map.Width));
      map.Width = int(line.size());
      for (char c : line) {
        // The mask keeps the index inside the table for any byte, but makes 0xC1 land on 'A'; the
        // character test on the next line rejects such bytes.
        const auto& colour = palette[static_cast<unsigned char>(c) & 127];
        if (!IsPixelCharacter(c) || !colour) Fail(number, std::string("'") + c + "' is not in the palette");
        map.Pixels.push_back(*colour);
        used.insert(*colour);
      }
      ++map.Height;
      continue;
    }

    const std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    if (trimmed == "palette") {
      section = Section::Palette;
    } else if (trimmed == "pixels") {
      if (section != Section::Palette) Fail(number, "\"pixels\" comes after the palette");
      section = Section::Pixels;
    } else if (section == Section::Palette) {
      ParsePaletteLine(trimmed, number, palette);
    } else {
      Fail(number, "the source starts with \"palette\"");
    }
  }
  if (section != Section::Pixels || map.Height == 0) throw SourceError("the source has no pixels");
  // Counts colours, not characters: two palette characters with the same colour count once.
  map.ColourCount = int(used.size());
  map.HasTransparency = used.contains(kTransparent);
  return map;
}

}  // namespace powapon::make_picture
