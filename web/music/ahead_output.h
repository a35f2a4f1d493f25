#pragma once

#include <cstdint>
#include <optional>

#include "music/background_play.h"
#include "music/sound_source.h"

namespace powapon {

// The music's output in the browser's music worker: it renders the source well ahead of the
// listener in pieces that the page schedules on its AudioContext. Positions count the frames of the
// stream; the page tells where the graph's listener is. A restart begins a piece that replaces,
// from its first frame on, whatever the page still holds.
class AheadOutput {
 public:
  // About three seconds ahead, as the desktop's sound server holds: the worker shares the
  // processor with the page, whose frames and collections may keep it waiting that long.
  static constexpr int kAheadFrames = BackgroundPlay::kBufferFrames;
  // A piece once the first is out: some 0.37 s, so that the worker wakes a few times a second and
  // each piece takes a few milliseconds to render, between which the player's calls come in.
  static constexpr int kPieceFrames = 8192;
  // After a restart, a short piece that is heard at once.
  static constexpr int kFirstFrames = BackgroundPlay::kFirstFrames;
  // Web Audio renders in quanta of this many frames.
  static constexpr int kQuantumFrames = 128;

  struct Piece {
    std::int64_t at = 0;
    int frames = 0;
    // The piece takes the place of everything the page holds from `at` on.
    bool splice = false;
  };

  explicit AheadOutput(SoundSource& source);

  // The next piece, rendered into `interleaved` (room for kPieceFrames stereo frames), with the
  // listener at `listener` at best guess; none (no frames, no splice) while the page holds
  // enough or nothing can sound.
  Piece Next(float* interleaved, std::int64_t listener);
  // The graph's listener has heard everything before upTo.
  void Heard(std::int64_t upTo);
  // The source goes on from where the listener is, with what is queued dropped.
  void Restart();
  // The graph starts again as a new stream: positions start again at 0.
  void Lose();

  std::optional<std::int64_t> NextDue() const { return source_.NextDue(); }
  bool AtRest() const { return source_.AtRest(); }
  std::int64_t Written() const { return written_; }

 private:
  SoundSource& source_;
  std::int64_t written_ = 0;  // where the next piece begins
  std::int64_t heard_ = 0;
  bool restart_ = false;
  bool splice_ = true;  // the next piece replaces what the page holds
  bool first_ = true;
};

}  // namespace powapon
