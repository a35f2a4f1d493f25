#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "music/channel_synth.h"
#include "music/play_reports.h"
#include "music/rendered_play.h"
#include "music/tune_file.h"
#include "music/tune_round.h"

namespace powapon {

// What the window asked of the music, where the play stands and what it has to report; the
// renderer takes the play's messages from it. Not thread-safe: MusicStream holds the lock.
class TunePlay final : public RenderedPlay {
 public:
  struct Outcome {
    std::uint64_t playId;
    PlayOutcome outcome;
  };
  // What a change of the play asks of the sound already handed on.
  enum class Handed {
    Kept,                 // nothing
    KeptWakingTheOutput,  // kept, but the output has something new to do
    Dropped,              // dropped: the output restarts
    Cut,                  // dropped, and the synthesizer falls silent: the output restarts
  };

  void Open(std::shared_ptr<const Tune> tune);
  void Close();
  // `rendered`: where the renderer's next frame goes; `heard`: what the listener has heard.
  Handed Play(std::uint64_t playId, std::int64_t rendered, std::int64_t heard);
  void Stop();
  std::optional<std::uint64_t> AwaitingRepeat() const;
  // The round that rings out alone once its repeat is dropped; nothing when none was awaited.
  std::optional<LoneRound> DropRepeat();

  void Attach();
  void Fail();
  void Retry();
  void Lose();
  bool Attached() const { return device_ == Device::Attached; }

  // Reports the end of the round asked for once the listener has reached its due position.
  void ReportIfHeard(std::int64_t heard);
  // Where the end of the round asked for is due to be reported, when it has been rendered.
  std::optional<std::int64_t> EndDue() const;
  std::vector<Outcome> TakeOutcomes() { return std::exchange(outcomes_, {}); }

  // RenderedPlay.
  void Restarted(std::int64_t at, ChannelSynth* synth) override;
  void SendUntil(std::int64_t at, ChannelSynth& synth) override;
  std::int64_t NextChange(std::int64_t at, std::int64_t end) const override;
  bool UnderWay() const override;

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
  using State = std::variant<Idle, Stopped, Starting, Playing, Ending, EndReported>;

  // Whether the synthesizer, and an output to hear it, are in.
  enum class Device { Awaited, Attached, Failed };

  Stopped* WhereStopped();
  void NoteWhereStopped(std::int64_t at);
  void Start(const Starting& starting, std::int64_t at, ChannelSynth& synth);
  void StartAhead(Rounds& rounds, std::int64_t at, ChannelSynth& synth);
  // The rounds of an Ending or EndReported play, or none.
  const Rounds* RenderedToTheEnd() const;
  Rounds* RenderedToTheEnd();

  Device device_ = Device::Awaited;
  std::shared_ptr<const Tune> tune_;
  State state_;
  std::vector<Outcome> outcomes_;
};

}  // namespace powapon
