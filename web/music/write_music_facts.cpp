// Writes the facts of the music that its scripts share with its C++, as JSON, to the file named by
// the first argument, with the tunes that the first SoundFont holds all of named after it (file
// names of letters, digits, '.', '_' and '-'): the build declares them in front of each script
// (with_music_facts.cmake).
#include <cstdio>
#include <cstring>

#include "music/background_play.h"
#include "music/sound_source.h"
#include "web/music/ahead_output.h"

namespace {

bool PlainFileName(const char* name) {
  if (!*name) return false;
  for (const char* c = name; *c; ++c) {
    const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
                       std::strchr("._-", *c) != nullptr;
    if (!plain) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using powapon::AheadOutput;
  using powapon::BackgroundPlay;
  if (argc < 2) return 2;
  for (int i = 2; i < argc; ++i) {
    if (!PlainFileName(argv[i])) return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  std::fprintf(out,
               "{\"rate\": %d, \"mostFrames\": %d, \"quantumFrames\": %d, \"reportAheadFrames\": %d, "
               "\"ringOutFrames\": %d, \"titleTunes\": [",
               int(BackgroundPlay::kSampleRate), powapon::SoundSource::kMostFrames, AheadOutput::kQuantumFrames,
               BackgroundPlay::kReportAheadFrames, BackgroundPlay::kRingOutFrames);
  for (int i = 2; i < argc; ++i) std::fprintf(out, "%s\"%s\"", i > 2 ? ", " : "", argv[i]);
  std::fprintf(out, "]}\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
