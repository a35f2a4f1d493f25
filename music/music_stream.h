#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "music/channel_synth.h"
#include "music/play_reports.h"
#include "music/sound_history.h"
#include "music/sound_source.h"
#include "music/tune_file.h"
#include "music/tune_round.h"
#include "music/wakeup.h"

namespace powapon {

// The music as it leaves the program. The user-interface thread opens, plays, stops and closes;
// the output's thread pulls the sound, rendered ahead of the listener, and says what has been
// heard; a mutex keeps the two apart.
//
// A round of the tune that reaches its end goes straight on into the next round, at the very next
// block and on the other channel set, before anyone has asked for it: the end is reported only
// when the listener hears it, and the repeat that answers the report then finds the next round
// already playing. Without a repeat, the next round is taken back and the last notes of the old
// one ring out alone. Everything else that changes the music (a stop, a close, a new tune, a
// start) drops what was rendered ahead, so that the change is heard at once. Once nothing plays and
// the last of what rang out has been heard, the stream is silent: nothing is rendered, and the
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
  bool Silent() const override;

  // The most frames one Fill renders.
  static constexpr int kMostFrames = 4096;

 private:
  // Where the play stands. Each state keeps what belongs to it, and a change of state replaces
  // the whole.

  // Nothing plays: no play yet, one stopped before it started, one whose end no repeat answered
  // (its last notes may still ring out), or one that failed. A Play starts the tune from its
  // beginning.
  struct Idle {};
  // Stopped where the listener was: `at` frames into the round, on a block, known from the
  // restart that the stop asks for.
  struct Stopped {
    TuneRound round;
    std::optional<std::int64_t> at;
  };
  // A play waits for the output's next restart, with the synthesizer in, to start from the
  // beginning, or from where the play it resumes was stopped.
  struct Starting {
    std::uint64_t playId;
    std::optional<Stopped> resumes;
  };
  // The round asked for plays; its end is not rendered yet.
  struct Playing {
    TuneRound round;
    std::uint64_t playId;
  };
  // The round asked for, rendered to its end, and the rounds after it, rendered ahead and not asked
  // for yet: one for a tune longer than the buffer, more for a shorter one, as many as fill the
  // output's buffer.
  struct Rounds {
    TuneRound asked;
    std::deque<TuneRound> ahead;
  };
  // The end of the round asked for is rendered; it is reported when the listener reaches `due`, a
  // moment before the end is heard.
  struct Ending {
    Rounds rounds;
    std::uint64_t playId;
    std::int64_t due;
  };
  // The end has been heard and reported; the next round plays on until a repeat takes it over or
  // the repeat is dropped.
  struct EndReported {
    Rounds rounds;
    std::uint64_t playId;
  };
  using PlayState = std::variant<Idle, Stopped, Starting, Playing, Ending, EndReported>;

  // Whether the synthesizer, and an output to hear it, are in.
  enum class Device { Awaited, Attached, Failed };

  // How the output goes on: rendering; handing on nothing until it restarts, plainly or to hear
  // the ringing tail of the last round alone; handing that tail on again from the history; or,
  // once nothing plays and the listener has heard the last of it, handing on nothing at all until
  // a restart.
  enum class Flow { Rendering, RestartWanted, TailRestartWanted, ReplayingTail, Silent };
  // The tail: the set of the round that rings out, heard up to `ringUntil` (where a dropped round
  // on that set began) and silence after it, handed on again from the history up to `replayTo`.
  struct Tail {
    int set = 0;
    std::optional<std::int64_t> ringUntil;
    std::int64_t replayTo = 0;
  };

  struct Outcome {
    std::uint64_t playId;
    PlayOutcome outcome;
  };

  // The helpers below expect the lock held.
  void Silence();
  // A play is starting, or rounds are asked for or rendered ahead.
  bool Sounding() const;
  // Reports the end of the round asked for once the listener has reached its due position.
  void ReportIfHeard();
  // Nothing plays and the listener has heard the last of what rang out.
  void FallSilentIfHeard();
  void Want(Flow restart);
  void NoteWhereStopped(std::int64_t at);
  void Start(const Starting& starting, std::int64_t at);
  void Advance(std::int64_t at);
  void StartAhead(Rounds& rounds, std::int64_t at);
  std::int64_t NextChange(std::int64_t at, std::int64_t end) const;
  void Render(float* interleaved, int frames);
  void ReplayTail(float* interleaved, int frames);
  // The rounds of an Ending or EndReported play, or none.
  const Rounds* RenderedToTheEnd() const;
  Rounds* RenderedToTheEnd();
  // Rings the wakeup and delivers the outcomes gathered under the lock; call with it released.
  void Finish(bool wake);

  Notice notice_;
  const Wakeup* wakeup_;
  mutable std::mutex mutex_;

  Device device_ = Device::Awaited;
  std::unique_ptr<ChannelSynth> synth_;
  std::shared_ptr<const Tune> tune_;
  PlayState play_;

  Flow flow_ = Flow::Rendering;
  Tail tail_;
  std::int64_t written_ = 0;   // where the output writes next
  std::int64_t rendered_ = 0;  // where the synthesizer's next frame goes
  std::int64_t heard_ = 0;     // what the listener has heard, as far as the output has said
  // Once nothing plays, nothing sounds from here on.
  std::int64_t ringsUntil_ = 0;
  // A set whose rounds were taken back still has their reverb ringing in the synthesizer: it is
  // left out of what is heard until this position.
  std::int64_t quietUntil_[ChannelSynth::kSets] = {0, 0};
  std::unique_ptr<SoundHistory> history_;
  std::vector<float> planes_;

  std::vector<Outcome> outcomes_;
};

}  // namespace powapon
