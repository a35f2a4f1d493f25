// make_midi NOTES OUTPUT: turns the note data of one tune into a standard MIDI file.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "tools/make_midi/tune_text.h"

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::cerr << "usage: make_midi NOTES OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  try {
    // The notes are read and encoded in full before the output is opened, so a mistake in them
    // leaves an existing output file as it was.
    const std::vector<std::uint8_t> midi = make_midi::SongToMidi(make_midi::ReadTuneText(in));
    const std::filesystem::path output(argv[2]);
    // A bare file name has an empty parent path, and then there is no directory to create.
    if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path());
    std::ofstream out(output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(midi.data()), static_cast<std::streamsize>(midi.size()));
    // A failed open also ends here, since writing leaves such a stream failed.
    if (!out) {
      std::cerr << argv[2] << ": cannot write\n";
      return 1;
    }
  } catch (const std::exception& error) {
    std::cerr << argv[1] << ": " << error.what() << "\n";
    return 1;
  }
  return 0;
}
