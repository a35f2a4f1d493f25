// The music worker's module: the stream, its output and the synthesizer, driven by the worker's
// script (music_worker.js) with the calls of the player in the page and what the page says the
// graph has played. Its outcomes go back to the script, which hands them to the page.
#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "music/device/fluid_channel_synth.h"
#include "music/music_stream.h"
#include "music/tune_file.h"
#include "web/music/ahead_output.h"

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
  AheadOutput output{stream};
  std::vector<unsigned char> received;
  FluidChannelSynth* synth = nullptr;  // the stream's, once attached
  std::string failure;                 // why the synthesizer or a SoundFont could not be had
  float piece[2 * AheadOutput::kPieceFrames];
  AheadOutput::Piece last;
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
    auto synth = std::make_unique<powapon::FluidChannelSynth>(soundFont);
    music->synth = synth.get();
    music->stream.Attach(std::move(synth));
  } catch (const std::exception& error) {
    music->failure = error.what();
    music->stream.Fail();
    return 0;
  }
  music->output.Restart();
  return 1;
}

// Another SoundFont for the attached synthesizer, received as the name of its file: 1 when it is
// in, 0 when it could not be loaded (music_failure says why), which leaves the synthesizer as it was.
__attribute__((used)) int music_add_font() {
  const std::string soundFont(music->received.begin(), music->received.end());
  try {
    music->synth->AddSoundFont(soundFont);
  } catch (const std::exception& error) {
    music->failure = error.what();
    return 0;
  }
  return 1;
}

__attribute__((used)) void music_fail() { music->stream.Fail(); }

// Why music_attach or music_add_font failed, as text.
__attribute__((used)) const char* music_failure() { return music->failure.c_str(); }

// The graph stopped and goes on afresh: a play under way starts again from its beginning, under
// its own id, as on the desktop when its output is lost and another opens.
__attribute__((used)) void music_lose() {
  music->stream.Lose();
  music->output.Lose();
}

// Renders the next piece with the listener at `listener` at best guess; its frames (0 for none, as
// for a splice alone) are at music_piece, interleaved. 1 when there is something to hand on.
__attribute__((used)) int music_render(double listener) {
  music->last = music->output.Next(music->piece, std::int64_t(listener));
  return music->last.frames > 0 || music->last.splice ? 1 : 0;
}
__attribute__((used)) float* music_piece() { return music->piece; }
// The most frames a piece holds.
__attribute__((used)) int music_piece_room() { return powapon::AheadOutput::kPieceFrames; }
__attribute__((used)) double music_piece_at() { return double(music->last.at); }
__attribute__((used)) int music_piece_frames() { return music->last.frames; }
__attribute__((used)) int music_piece_splice() { return music->last.splice ? 1 : 0; }

// The graph's listener has heard everything before upTo.
__attribute__((used)) void music_heard(double upTo) { music->output.Heard(std::int64_t(upTo)); }

// Where the page is to say the graph has reached next; -1 for nowhere.
__attribute__((used)) double music_due() {
  const auto due = music->output.NextDue();
  return due ? double(*due) : -1.0;
}

// Nothing can sound until the next call: where the last piece ended, or -1 while something can.
__attribute__((used)) double music_rest() { return music->output.AtRest() ? double(music->output.Written()) : -1.0; }

}  // extern "C"
