#include "web/music/ahead_output.h"

#include <algorithm>
#include <utility>

namespace powapon {

AheadOutput::AheadOutput(SoundSource& source) : source_(source) { source_.Restarted(0); }

void AheadOutput::Restart() { restart_ = true; }

void AheadOutput::Lose() {
  written_ = heard_ = 0;
  restart_ = true;
}

AheadOutput::Piece AheadOutput::Next(float* interleaved, std::int64_t listener) {
  Piece piece;
  if (restart_ || source_.RestartWanted()) {
    // Not beyond what the page holds, or it would wait in silence for the splice: a splice that
    // reaches the page after the graph has passed the spot is heard from where the graph is.
    written_ = std::clamp(listener, heard_, std::max(heard_, written_));
    source_.Restarted(written_);
    restart_ = false;
    first_ = true;
    splice_ = true;
  }
  piece.at = written_;
  piece.splice = std::exchange(splice_, false);
  if (source_.AtRest()) return piece;
  const int wanted = first_ ? kFirstFrames : kPieceFrames;
  if (!piece.splice && written_ + wanted > heard_ + kAheadFrames) return piece;
  while (piece.frames < wanted) {
    const int got =
        source_.Fill(interleaved + 2 * piece.frames, std::min(wanted - piece.frames, SoundSource::kMostFrames));
    if (got == 0) break;
    piece.frames += got;
  }
  written_ += piece.frames;
  if (piece.frames > 0) first_ = false;
  return piece;
}

void AheadOutput::Heard(std::int64_t upTo) {
  heard_ = std::max(heard_, upTo);
  // Each position the source waits for is told once the listener has passed it.
  for (auto due = source_.NextDue(); due && *due <= heard_;) {
    source_.Heard(*due);
    const auto next = source_.NextDue();
    if (next == due) break;
    due = next;
  }
}

}  // namespace powapon
