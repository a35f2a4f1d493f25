// The music's worklet module: the stream, its output and the synthesizer, driven by the worklet's
// script (music_worklet.js) with the messages of the player in the page and the graph's render
// quanta. Its outcomes go back to the script, which hands them to the page.
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "music/device/fluid_channel_synth.h"
#include "music/music_stream.h"
#include "music/tune_file.h"
#include "web/music/worklet_output.h"

extern "C" {
__attribute__((import_module("host"), import_name("outcome"))) void HostOutcome(double playId, int failed);
}

namespace powapon {
namespace {

struct Music {
  MusicStream stream{[](std::uint64_t playId, PlayOutcome outcome) {
                       HostOutcome(double(playId), outcome == PlayOutcome::Failed ? 1 : 0);
                     },
                     nullptr};
  WorkletOutput output{stream};
  std::vector<unsigned char> received;
  std::string failure;  // why the synthesizer could not be had
  float planes[2][128];
};

Music* music = nullptr;

}  // namespace
}  // namespace powapon

using powapon::music;

extern "C" {

__attribute__((used)) void music_create() { music = new powapon::Music; }

// The node is gone: the stream and the synthesizer go with it.
__attribute__((used)) void music_destroy() {
  delete music;
  music = nullptr;
}

// Where the script writes a tune's bytes or a file name, `size` bytes long.
__attribute__((used)) unsigned char* music_receive(int size) {
  music->received.assign(std::size_t(size), 0);
  return music->received.data();
}

// The tune received, checked by the page already; one that would not read closes the device.
__attribute__((used)) void music_open() {
  try {
    music->stream.Open(std::make_shared<const powapon::Tune>(powapon::CheckTune(std::move(music->received))));
  } catch (const std::exception&) {
    music->stream.Close();
  }
}

__attribute__((used)) void music_close() { music->stream.Close(); }

__attribute__((used)) void music_play(double playId) { music->stream.Play(std::uint64_t(playId)); }

__attribute__((used)) void music_stop() { music->stream.Stop(); }

// The report of play `playId` has been delivered: no repeat came with it.
__attribute__((used)) void music_answered(double playId) {
  if (music->stream.AwaitingRepeat() == std::uint64_t(playId)) music->stream.DropRepeat();
}

// The SoundFont received as the name of its file: 1 when the synthesizer is in, 0 when it failed.
__attribute__((used)) int music_attach() {
  const std::string soundFont(music->received.begin(), music->received.end());
  try {
    music->stream.Attach(std::make_unique<powapon::FluidChannelSynth>(soundFont));
  } catch (const std::exception& error) {
    music->failure = error.what();
    music->stream.Fail();
    return 0;
  }
  music->output.Restart();
  return 1;
}

__attribute__((used)) void music_fail() { music->stream.Fail(); }

// Why music_attach failed, as text.
__attribute__((used)) const char* music_failure() { return music->failure.c_str(); }

// The graph stopped and goes on afresh: a play under way starts again from its beginning, under its
// own id, as on the desktop when its output is lost and another opens.
__attribute__((used)) void music_lose() {
  music->stream.Lose();
  music->output.Lose();
}

// The planes of the next render quantum, left then right, 128 frames each.
__attribute__((used)) float* music_planes() { return &music->planes[0][0]; }

// Renders the next `frames` (at most 128) into the planes; 0 when nothing can sound.
__attribute__((used)) int music_pull(int frames) {
  return music->output.Pull(music->planes[0], music->planes[1], frames) ? 1 : 0;
}

}  // extern "C"
