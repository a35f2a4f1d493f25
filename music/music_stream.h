#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "music/channel_synth.h"
#include "music/play_reports.h"
#include "music/sound_source.h"
#include "music/stream_renderer.h"
#include "music/tune_file.h"
#include "music/tune_play.h"
#include "music/wakeup.h"

namespace powapon {

// The music as it leaves the program. The user-interface thread opens, plays, stops and closes;
// the output's thread pulls the sound, rendered ahead of the listener, and says what has been
// heard; a mutex keeps the two apart. What was asked and reported is the play's (TunePlay), what
// is rendered and handed on is the renderer's (StreamRenderer).
//
// A round of the tune that reaches its end goes straight on into the next round, at the very next
// block and on the other channel set, before anyone has asked for it: the end is reported only
// when the listener hears it, and the repeat that answers the report then finds the next round
// already playing. Without a repeat, the next round is taken back and the last notes of the old
// one ring out alone. Everything else that changes the music (a stop, a close, a new tune, a
// start) drops what was rendered ahead, so that the change is heard at once. Once nothing plays and
// the last of what rang out has been heard, the stream is at rest: nothing is rendered, and the
// output pauses, until a play restarts it.
class MusicStream final : public SoundSource {
 public:
  using Notice = std::function<void(std::uint64_t playId, PlayOutcome outcome)>;

  // The notice comes from whichever thread learns the outcome, never with the lock held. The
  // wakeup, if any, is rung whenever the output has something new to do.
  MusicStream(Notice notice, const Wakeup* wakeup);
  ~MusicStream() override;

  // The user-interface thread.
  // Ends the current tune at once and makes this one current, not yet playing.
  void Open(std::shared_ptr<const Tune> tune);
  // Ends the current tune at once and forgets it.
  void Close();
  // Plays the current tune under this id. A play that is starting or running takes the new id;
  // after its end has been heard, the next round goes on; a stopped play goes on from where it was
  // heard to stop; anything else starts from the beginning.
  void Play(std::uint64_t playId);
  // Stops the play where the listener is; it reports nothing.
  void Stop();
  // The play whose end has been heard and reported, while the next round plays on, not asked for.
  // The ends of short rounds are reported one after another, each as its repeat comes: the one
  // awaited may be a newer play's than the report being answered.
  std::optional<std::uint64_t> AwaitingRepeat() const;
  // No repeat came: the next round is dropped and the last one rings out alone.
  void DropRepeat();

  // The thread that makes the synthesizer: it is in, or it never will be (no output at start or no
  // SoundFont).
  void Attach(std::unique_ptr<ChannelSynth> synth);
  void Fail();
  // A new attempt at an output and a synthesizer begins.
  void Retry();
  // The output is gone and another may come, whose positions start again at 0. A play under way
  // waits to start from its beginning on the new output, its id kept; an end already reported
  // waits for its repeat as an ended play does; a stopped play keeps its place in the round, or
  // goes on from the round's beginning when the lost output never told where the listener stopped.
  void Lose();

  // SoundSource, on the output's thread.
  bool RestartWanted() const override;
  void Restarted(std::int64_t at) override;
  int Fill(float* interleaved, int frames) override;
  void Heard(std::int64_t upTo) override;
  std::optional<std::int64_t> NextDue() const override;
  bool AtRest() const override;

 private:
  // Rings the wakeup and delivers the outcomes gathered under the lock; call with it released.
  void Finish(bool wake);

  Notice notice_;
  const Wakeup* wakeup_;
  mutable std::mutex mutex_;
  TunePlay play_;
  StreamRenderer renderer_;
};

}  // namespace powapon
