/*
 * Carries out the whole job of cutting a font down. The font is read, each tune becomes a set of
 * played notes that is checked against the font, and the sets are merged into one. The font is
 * then cut to the merged set, encoded, and written through a temporary file. An exception from the
 * font or a tune ends the run with a message naming that file, before the output path is touched.
 */
#include "tools/make_sound_font_subset/make_subset.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "music/tune_file.h"
#include "tools/make_sound_font_subset/played_notes.h"
#include "tools/make_sound_font_subset/subset.h"

namespace sound_font_subset {
namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open");
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

int MakeSubset(const std::string& fontPath, const std::string& outputPath, const std::vector<std::string>& tunePaths,
               std::ostream& report, std::ostream& errors) {
  SoundFontFile font;
  try {
    font = ReadSoundFontFile(ReadFile(fontPath));
  } catch (const std::exception& error) {
    errors << fontPath << ": " << error.what() << "\n";
    return 1;
  }

  PlayedNotes all;
  std::vector<std::pair<std::string, std::size_t>> alone;
  for (const std::string& path : tunePaths) {
    try {
      const PlayedNotes notes = NotesOf(powapon::ReadTune(path).score);
      CheckPresets(font, notes);
      // The tune's own subset is built and encoded just to learn its size; the bytes are dropped.
      alone.emplace_back(std::filesystem::path(path).filename().string(),
                         WriteSoundFontFile(Subset(font, notes)).size());
      Merge(all, notes);
    } catch (const std::exception& error) {
      errors << path << ": " << error.what() << " (" << fontPath << ")\n";
      return 1;
    }
  }

  const std::vector<std::uint8_t> bytes = WriteSoundFontFile(Subset(font, all));
  const std::filesystem::path output(outputPath);
  std::error_code error;
  // A failure here is not tested at once: the part file then cannot be opened, and the check after
  // the rename reports it.
  if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path(), error);
  // Written beside and renamed once whole, so that a failed write leaves no file for the build to
  // take as made.
  const std::filesystem::path part = output.string() + ".part";
  std::ofstream out(part, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes the stream, so the tests that follow also see an error in writing the last
  // buffered bytes.
  out.close();
  if (out) std::filesystem::rename(part, output, error);
  if (!out || error) {
    std::filesystem::remove(part, error);
    errors << outputPath << ": cannot write\n";
    return 1;
  }
  report << output.filename().string() << ": " << bytes.size() << " bytes";
  for (const auto& [name, size] : alone) report << ", " << name << " alone " << size;
  report << "\n";
  return 0;
}

}  // namespace sound_font_subset
