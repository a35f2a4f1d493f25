// make_sound_font_subset FONT OUTPUT TUNE...: writes the SoundFont FONT cut down to what the tunes
// play, and prints its size beside what each tune alone would need.
#include <iostream>

#include "tools/make_sound_font_subset/make_subset.h"

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::cerr << "usage: make_sound_font_subset FONT OUTPUT TUNE...\n";
    return 2;
  }
  return sound_font_subset::MakeSubset(argv[1], argv[2], std::vector<std::string>(argv + 3, argv + argc), std::cout,
                                       std::cerr);
}
