/*
 * Lets two threads share one play and one renderer: calls read or change them under a single
 * mutex, so neither thread meets a half-made change. Outcomes that the play gathers on the way are
 * not delivered under that lock. Calls that may produce them end in Finish, which collects them
 * once the lock is released and passes them to the notice on the calling thread. Finish also rings
 * the wakeup when the output has new work.
 */
#include "music/music_stream.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "music/background_play.h"

namespace powapon {

MusicStream::MusicStream(Notice notice, const Wakeup* wakeup) : notice_(std::move(notice)), wakeup_(wakeup) {}

MusicStream::~MusicStream() = default;

void MusicStream::Open(std::shared_ptr<const Tune> tune) {
  {
    std::lock_guard lock(mutex_);
    renderer_.Cut();
    play_.Open(std::move(tune));
  }
  Finish(true);
}

void MusicStream::Close() {
  {
    std::lock_guard lock(mutex_);
    renderer_.Cut();
    play_.Close();
  }
  Finish(true);
}

void MusicStream::Play(std::uint64_t playId) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    switch (play_.Play(playId, renderer_.RenderedUpTo(), renderer_.HeardUpTo())) {
      case TunePlay::Handed::Kept: break;
      case TunePlay::Handed::KeptWakingTheOutput: wake = true; break;
      case TunePlay::Handed::Dropped:
        renderer_.WantRestart();
        wake = true;
        break;
      case TunePlay::Handed::Cut:
        renderer_.Cut();
        wake = true;
        break;
    }
  }
  Finish(wake);
}

void MusicStream::Stop() {
  {
    std::lock_guard lock(mutex_);
    play_.Stop();
    renderer_.Cut();
  }
  Finish(true);
}

std::optional<std::uint64_t> MusicStream::AwaitingRepeat() const {
  std::lock_guard lock(mutex_);
  return play_.AwaitingRepeat();
}

void MusicStream::DropRepeat() {
  {
    std::lock_guard lock(mutex_);
    const std::optional<LoneRound> lone = play_.DropRepeat();
    // With no round left to ring out, the renderer stays as it is and the output is not woken.
    if (!lone) return;
    renderer_.RingOutAlone(*lone);
  }
  Finish(true);
}

void MusicStream::Attach(std::unique_ptr<ChannelSynth> synth) {
  std::lock_guard lock(mutex_);
  renderer_.Attach(std::move(synth));
  play_.Attach();
}

void MusicStream::Fail() {
  {
    std::lock_guard lock(mutex_);
    play_.Fail();
  }
  Finish(false);
}

void MusicStream::Retry() {
  std::lock_guard lock(mutex_);
  play_.Retry();
}

void MusicStream::Lose() {
  std::lock_guard lock(mutex_);
  renderer_.Lose();
  play_.Lose();
}

bool MusicStream::RestartWanted() const {
  std::lock_guard lock(mutex_);
  return renderer_.RestartWanted();
}

void MusicStream::Restarted(std::int64_t at) {
  std::lock_guard lock(mutex_);
  renderer_.Restarted(at, play_);
}

int MusicStream::Fill(float* interleaved, int frames) {
  int filled = 0;
  {
    std::lock_guard lock(mutex_);
    // Without a synthesizer the buffer is left untouched and 0 frames are reported.
    if (!play_.Attached()) return 0;
    filled = renderer_.Fill(interleaved, frames, play_);
  }
  Finish(false);
  return filled;
}

void MusicStream::Heard(std::int64_t upTo) {
  {
    std::lock_guard lock(mutex_);
    // The renderer takes the new position first, because the play's report below is judged by
    // HeardUpTo.
    renderer_.Heard(upTo);
    play_.ReportIfHeard(renderer_.HeardUpTo());
    renderer_.RestIfRungOut(play_);
  }
  Finish(false);
}

// The output is asked to look no sooner than a little after the last it said: the ends of rounds
// shorter than that are reported together, one after another as each repeat comes.
std::optional<std::int64_t> MusicStream::NextDue() const {
  std::lock_guard lock(mutex_);
  // With an end due at 1000 and 5000 already heard, the answer is 5000 plus kReportGapFrames, not
  // a moment already past.
  if (const auto due = play_.EndDue()) return std::max(*due, renderer_.HeardUpTo() + BackgroundPlay::kReportGapFrames);
  return renderer_.RingsOutAt(play_);
}

bool MusicStream::AtRest() const {
  std::lock_guard lock(mutex_);
  return renderer_.AtRest();
}

// Locks the mutex itself, and std::mutex is not recursive, so a caller still holding it would
// deadlock.
void MusicStream::Finish(bool wake) {
  std::vector<TunePlay::Outcome> outcomes;
  {
    std::lock_guard lock(mutex_);
    outcomes = play_.TakeOutcomes();
  }
  if (wake && wakeup_) wakeup_->Ring();
  // Runs on a local list with no lock held, so a notice may call back into the stream, say to Play
  // again.
  for (const TunePlay::Outcome& outcome : outcomes) {
    if (notice_) notice_(outcome.playId, outcome.outcome);
  }
}

}  // namespace powapon
