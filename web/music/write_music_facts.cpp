// Writes the facts of the music that its scripts share with its C++, as JSON, to the file named by
// the first argument: the build declares them in front of each script (with_music_facts.cmake).
#include <cstdio>

#include "music/background_play.h"
#include "music/sound_source.h"
#include "web/music/ahead_output.h"

int main(int argc, char** argv) {
  using powapon::AheadOutput;
  using powapon::BackgroundPlay;
  if (argc != 2) return 2;
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  std::fprintf(out,
               "{\"rate\": %d, \"mostFrames\": %d, \"quantumFrames\": %d, \"reportAheadFrames\": %d, "
               "\"ringOutFrames\": %d}\n",
               int(BackgroundPlay::kSampleRate), powapon::SoundSource::kMostFrames, AheadOutput::kQuantumFrames,
               BackgroundPlay::kReportAheadFrames, BackgroundPlay::kRingOutFrames);
  return std::fclose(out) == 0 ? 0 : 1;
}
