// make_sound_font_subset FONT OUTPUT TUNE...: writes the SoundFont FONT cut down to what the tunes
// play, and prints its size beside what each tune alone would need.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "music/tune_file.h"
#include "tools/make_sound_font_subset/played_notes.h"
#include "tools/make_sound_font_subset/subset.h"

namespace {

using namespace sound_font_subset;

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open");
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

int Run(const std::vector<std::string>& args) {
  const std::string& fontPath = args[0];
  const std::string& outputPath = args[1];
  SoundFontFile font;
  try {
    font = ReadSoundFontFile(ReadFile(fontPath));
  } catch (const std::exception& error) {
    std::cerr << fontPath << ": " << error.what() << "\n";
    return 1;
  }

  PlayedNotes all;
  std::vector<std::pair<std::string, std::size_t>> alone;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string name = std::filesystem::path(args[i]).filename().string();
    try {
      const PlayedNotes notes = NotesOf(powapon::ReadTune(args[i]).score);
      CheckPresets(font, notes);
      alone.emplace_back(name, WriteSoundFontFile(Subset(font, notes)).size());
      Merge(all, notes);
    } catch (const std::exception& error) {
      std::cerr << args[i] << ": " << error.what() << " (" << fontPath << ")\n";
      return 1;
    }
  }

  const std::vector<std::uint8_t> bytes = WriteSoundFontFile(Subset(font, all));
  const std::filesystem::path output(outputPath);
  if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path());
  std::ofstream out(output, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::cerr << outputPath << ": cannot write\n";
    return 1;
  }
  std::cout << output.filename().string() << ": " << bytes.size() << " bytes";
  for (const auto& [name, size] : alone) std::cout << ", " << name << " alone " << size;
  std::cout << "\n";
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::cerr << "usage: make_sound_font_subset FONT OUTPUT TUNE...\n";
    return 2;
  }
  return Run(std::vector<std::string>(argv + 1, argv + argc));
}
