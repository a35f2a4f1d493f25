#include "music/test_tunes.h"

#include <atomic>
#include <cmath>
#include <fstream>
#include <unistd.h>

#include "tools/make_midi/midi_writer.h"

namespace powapon::test {

std::vector<unsigned char> BeepTune(int key, double noteSeconds, double tuneSeconds) {
  constexpr int kTicksPerBeat = 480;
  constexpr double kTicksPerSecond = kTicksPerBeat * 2.0;  // 120 beats per minute
  const auto k = static_cast<std::uint8_t>(key);
  make_midi::MidiTrack track = {
      {0, 0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},  // 500000 microseconds per beat
      {0, 0, {0xC0, 80}},                            // Lead 1 (square)
      {0, 0, {0xB0, 91, 0}},                         // no reverb, so the note ends cleanly
      {0, 1, {0x90, k, 110}},
      {std::lround(noteSeconds * kTicksPerSecond), 0, {0x80, k, 0}},
  };
  return make_midi::EncodeMidiFile(kTicksPerBeat, {track}, std::lround(tuneSeconds * kTicksPerSecond));
}

void WriteFile(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ProgramFolderForTest::ProgramFolderForTest() {
  static std::atomic<int> count{0};
  root_ = std::filesystem::temp_directory_path() /
          ("powapon-music-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
  std::filesystem::create_directories(root_ / "dat");
}

ProgramFolderForTest::~ProgramFolderForTest() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

}  // namespace powapon::test
