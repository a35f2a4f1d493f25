// The music stream with a synthesizer that writes down what it is sent, played through the
// simulated sound server with the program's own buffer sizes: where rounds start, when their ends
// are reported, what a stop, a close or a missing repeat lets the listener hear.
#include "music/music_stream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "music/background_play.h"
#include "music/simulated_output.h"
#include "support/fake_channel_synth.h"
#include "tools/make_midi/midi_writer.h"

namespace powapon::testing {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Ge;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;

constexpr double kRate = BackgroundPlay::kSampleRate;
constexpr double kStepSeconds = SimulatedOutput::kStep / kRate;
constexpr float kSet0 = FakeChannelSynth::kLevel[0];
constexpr float kSet1 = FakeChannelSynth::kLevel[1];
// What the sound card has taken when a restart comes, and the step in which it comes.
constexpr double kRestartHeard = (SimulatedOutput::kCardFrames + 2 * SimulatedOutput::kStep) / kRate;

// A tune at 120 beats a minute (960 ticks a second) of the given messages, `seconds` long.
std::shared_ptr<const Tune> TuneOf(std::vector<make_midi::MidiEvent> events, double seconds) {
  return std::make_shared<const Tune>(
      CheckTune(make_midi::EncodeMidiFile(480, {std::move(events)}, std::lround(seconds * 960))));
}

make_midi::MidiEvent NoteOn(double seconds, int key) {
  return {std::lround(seconds * 960), 1, {0x90, std::uint8_t(key), 100}};
}
make_midi::MidiEvent NoteOff(double seconds, int key) {
  return {std::lround(seconds * 960), 0, {0x80, std::uint8_t(key), 0}};
}

class MusicStreamTest : public ::testing::Test {
 protected:
  struct Report {
    std::uint64_t playId;
    PlayOutcome outcome;
    double heard;
    std::int64_t rendered;
  };

  MusicStreamTest() {
    auto fake = std::make_unique<FakeChannelSynth>();
    synth = fake.get();
    stream.Attach(std::move(fake));
  }

  // Lets the listener hear `seconds` more. The reports are handled as the window handles them,
  // `reportDelay` seconds after they come: an end brings a repeat while `repeat` holds, and a report
  // that brings none drops the round ahead.
  void Listen(double seconds) {
    for (long i = std::lround(seconds / kStepSeconds); i > 0; --i) {
      output->Step();
      while (!pending.empty() && pending.front().came + reportDelay <= Now() + kStepSeconds / 2) {
        const Pending report = pending.front();
        pending.pop_front();
        reports.push_back({report.playId, report.outcome, Now(), synth->rendered});
        if (report.outcome == PlayOutcome::ReachedEnd && repeat) stream.Play(++lastId);
        if (stream.AwaitingRepeat() == report.playId) stream.DropRepeat();
      }
    }
  }
  void Play() { stream.Play(++lastId); }

  double Now() const { return double(output->Heard().size()) / kRate; }
  // Every level heard between two times.
  std::vector<float> Levels(double from, double to) const {
    const auto& heard = output->Heard();
    return {heard.begin() + std::lround(from * kRate), heard.begin() + std::lround(to * kRate)};
  }
  // The frames where the heard level rises.
  std::vector<long> Rises() const {
    std::vector<long> rises;
    const auto& heard = output->Heard();
    for (std::size_t i = 1; i < heard.size(); ++i) {
      if (heard[i] > heard[i - 1]) rises.push_back(long(i));
    }
    return rises;
  }
  std::vector<FakeChannelSynth::Sent> NotesOn() const {
    std::vector<FakeChannelSynth::Sent> notes;
    for (const auto& sent : synth->sent) {
      if ((sent.status & 0xF0) == 0x90) notes.push_back(sent);
    }
    return notes;
  }

  struct Pending {
    std::uint64_t playId;
    PlayOutcome outcome;
    double came;
  };
  std::deque<Pending> pending;
  MusicStream stream{[this](std::uint64_t playId, PlayOutcome outcome) {
                       pending.push_back({playId, outcome, Now()});
                     },
                     nullptr};
  FakeChannelSynth* synth = nullptr;
  std::optional<SimulatedOutput> output{std::in_place, stream, 0};
  std::vector<Report> reports;
  bool repeat = true;
  double reportDelay = 0;
  std::uint64_t lastId = 0;
};

TEST(TuneRoundTest, MessagesFallOnTheNearestBlockAndARoundLastsWholeBlocks) {
  EXPECT_EQ(TuneRound::OnBlock(31), 0);
  EXPECT_EQ(TuneRound::OnBlock(32), 64);
  EXPECT_EQ(TuneRound::OnBlock(95), 64);
  EXPECT_EQ(TuneRound::OnBlock(22050), 22080);
  const TuneRound shortest(TuneOf({NoteOn(0, 60)}, 0.001), 0, 1000);
  EXPECT_EQ(shortest.Length(), 64);
  EXPECT_EQ(shortest.End(), 1064);
}

// Each round starts on the block where the last one ends, on the other channel set, and the
// listener hears every round exactly one round's length after the last. Each end is reported a
// little before the listener hears it, long after it was rendered.
TEST_F(MusicStreamTest, RoundsFollowEachOtherExactlyAndEachEndIsReportedAsItIsHeard) {
  stream.Open(TuneOf({NoteOn(0, 60), NoteOff(0.5, 60)}, 1.0));
  Play();
  Listen(4.5);

  const long length = TuneRound::OnBlock(22050);
  const auto notes = NotesOn();
  ASSERT_GE(notes.size(), 5U);
  for (std::size_t i = 1; i < 5; ++i) {
    EXPECT_EQ(notes[i].frame - notes[i - 1].frame, length) << "round " << i;
    EXPECT_EQ(notes[i].set, int(i % 2)) << "round " << i;
  }
  const auto rises = Rises();
  ASSERT_GE(rises.size(), 5U);
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(rises[i] - rises[i - 1], length) << "round " << i;
  EXPECT_THAT(Levels(0.1, 0.4), Each(kSet0));
  EXPECT_THAT(Levels(1.1, 1.4), Each(kSet1));

  ASSERT_THAT(reports, SizeIs(4));
  for (std::size_t i = 0; i < 4; ++i) {
    const double end = double(rises[0] + long(i + 1) * length) / kRate;
    EXPECT_EQ(reports[i].playId, i + 1);
    EXPECT_EQ(reports[i].outcome, PlayOutcome::ReachedEnd);
    EXPECT_NEAR(reports[i].heard, end - BackgroundPlay::kReportAheadFrames / kRate, kStepSeconds);
    EXPECT_GT(double(reports[i].rendered) / kRate, end + 0.9) << "rendered well ahead of the listener";
  }
  EXPECT_EQ(output->Underruns(), 0);
}

struct RingCase {
  const char* name;
  bool repeat;
  float afterTheEnd;
};

class RoundAheadTest : public MusicStreamTest, public ::testing::WithParamInterface<RingCase> {};

// The note of the last round is still held at its end, so it rings on. With a repeat the next
// round is heard with it; without one, nothing of the next round is ever heard.
TEST_P(RoundAheadTest, TheRoundAheadIsKeptWithARepeatAndNeverHeardWithout) {
  repeat = GetParam().repeat;
  stream.Open(TuneOf({NoteOn(0, 60)}, 1.0));
  Play();
  Listen(2.7);

  ASSERT_THAT(reports, SizeIs(repeat ? 2 : 1));
  const double end = double(Rises()[0] + TuneRound::OnBlock(22050)) / kRate;
  EXPECT_THAT(Levels(0.1, end), Each(kSet0));
  EXPECT_THAT(Levels(end + 0.001, end + 0.5), Each(GetParam().afterTheEnd));
  EXPECT_FALSE(stream.AwaitingRepeat());
  EXPECT_EQ(output->Underruns(), 0);
}

INSTANTIATE_TEST_SUITE_P(Repeat, RoundAheadTest,
                         ::testing::Values(RingCase{"Repeated", true, kSet0 + kSet1},
                                           RingCase{"NotRepeated", false, kSet0}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// The report reaches the window only after the listener has heard the next round begin. A repeat
// takes that round over where it is, without a restart; without one, the round ahead falls silent
// as soon as the drop can be heard and the last round rings on alone.
TEST_P(RoundAheadTest, ALateReportLeavesTheNextRoundBeginningHeardOnlyUntilItIsAnswered) {
  repeat = GetParam().repeat;
  reportDelay = 0.2;
  stream.Open(TuneOf({NoteOn(0, 60)}, 1.0));
  Play();
  Listen(2.7);

  ASSERT_THAT(reports, SizeIs(repeat ? 2 : 1));
  const long length = TuneRound::OnBlock(22050);
  const double end = double(Rises()[0] + length) / kRate;
  const double answered = reports[0].heard;
  EXPECT_GT(answered, end + 0.1);
  EXPECT_THAT(Levels(end + 0.001, answered), Each(kSet0 + kSet1));
  EXPECT_THAT(Levels(answered + kRestartHeard, end + 0.9), Each(GetParam().afterTheEnd));
  if (repeat) {
    EXPECT_EQ(Rises().at(1) - Rises()[0], length);
  }
  EXPECT_FALSE(stream.AwaitingRepeat());
  EXPECT_EQ(output->Underruns(), 0);
}

struct ShortTune {
  const char* name;
  double seconds;
  // The window answers the first report this late; by then the listener has passed the ends of
  // many more rounds, which are reported one after another as their repeats come.
  double firstAnswerLate;
};

class ShortTuneTest : public MusicStreamTest, public ::testing::WithParamInterface<ShortTune> {};

// However short the tune, the rounds fill the whole buffer ahead of the listener: a note held
// through each round is heard on alternate sets, each round exactly one length after the last, for
// far more rounds than the buffer holds, and every end is reported and repeated.
TEST_P(ShortTuneTest, RoundsFollowEachOtherExactlyWithNoGap) {
  const double seconds = GetParam().seconds;
  auto tune = TuneOf({NoteOn(0, 60), NoteOff(seconds, 60)}, seconds);
  const long length = long(TuneRound(tune, 0, 0).Length());
  stream.Open(tune);
  Play();
  reportDelay = GetParam().firstAnswerLate;
  Listen(0.5);
  reportDelay = 0;
  Listen(5.5);

  const auto rises = Rises();
  ASSERT_THAT(rises, Not(IsEmpty()));
  const long first = rises[0];
  const long rounds = (long(output->Heard().size()) - first) / length;
  ASSERT_GE(rounds, 5);
  long wrong = 0;
  for (long frame = first; frame < first + rounds * length; ++frame) {
    if (output->Heard()[std::size_t(frame)] != FakeChannelSynth::kLevel[(frame - first) / length % 2]) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "frames off the rounds' beat";
  EXPECT_EQ(output->Underruns(), 0);
  ASSERT_THAT(reports, SizeIs(Ge(std::size_t(rounds - 1))));
  for (std::size_t i = 0; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i].playId, i + 1);
    EXPECT_EQ(reports[i].outcome, PlayOutcome::ReachedEnd);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, ShortTuneTest,
                         ::testing::Values(ShortTune{"OneBlock", 64 / kRate, 0}, ShortTune{"TenMilliseconds", 0.01, 0},
                                           ShortTune{"OneSecond", 1.0, 0},
                                           ShortTune{"OneBlockAnsweredLate", 64 / kRate, 0.2},
                                           ShortTune{"TenMillisecondsAnsweredLate", 0.01, 0.2}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// A tune of a single tick without a message ends every block: the synthesizer still renders in
// large pieces, and every end is reported and repeated.
TEST_F(MusicStreamTest, ATuneWithoutMessagesIsRenderedInLargePieces) {
  stream.Open(TuneOf({}, 1 / 960.0));
  Play();
  Listen(4.0);

  // The stream's first frame is heard after what the card held before it.
  const long rounds = (long(output->Heard().size()) - SimulatedOutput::kCardFrames) / BackgroundPlay::kSynthBlock;
  EXPECT_GE(long(reports.size()), rounds);
  for (std::size_t i = 0; i < reports.size(); ++i) EXPECT_EQ(reports[i].playId, i + 1);
  EXPECT_LT(synth->renders, synth->rendered / 1024);
}

enum class Ending { Stop, Close, NoRepeat };

struct QuietCase {
  const char* name;
  Ending ending;
  // How long after the end nothing may still sound.
  double ringsFor;
};

class FallingSilentTest : public MusicStreamTest, public ::testing::WithParamInterface<QuietCase> {
 protected:
  // Ends the play of a tune that holds its note and lasts one second, half a second in.
  void EndPlay() {
    switch (GetParam().ending) {
      case Ending::Stop: stream.Stop(); break;
      case Ending::Close: stream.Close(); break;
      case Ending::NoRepeat: repeat = false; break;
    }
  }
};

// Once nothing can sound the output is corked and the synthesizer renders nothing; the next play
// uncorks it and is heard from the tune's first frame on, with no gap.
TEST_P(FallingSilentTest, TheOutputCorksOnceNothingSoundsAndThePlayAfterIsHeardAtOnce) {
  auto tune = TuneOf({NoteOn(0, 60)}, 1.0);
  stream.Open(tune);
  Play();
  Listen(0.5);
  const double endedAt = Now();
  EndPlay();
  while (!stream.AtRest() && Now() < endedAt + GetParam().ringsFor + 1.0) Listen(kStepSeconds);
  ASSERT_TRUE(stream.AtRest());
  EXPECT_LT(Now(), endedAt + GetParam().ringsFor);
  Listen(kStepSeconds);
  EXPECT_TRUE(output->Corked());
  const std::int64_t renderedWhenSilent = synth->rendered;
  const double silentAt = Now();
  Listen(1.0);
  EXPECT_EQ(synth->rendered, renderedWhenSilent);
  // The sound card's share, taken before the cork, is the last heard.
  EXPECT_THAT(Levels(silentAt + SimulatedOutput::kCardFrames / kRate, Now()), Each(0.0F));

  stream.Open(tune);
  const double playedAt = Now();
  Play();
  Listen(0.5);
  EXPECT_FALSE(stream.AtRest());
  EXPECT_FALSE(output->Corked());
  EXPECT_THAT(Levels(playedAt + kRestartHeard, Now()), Each(kSet0));
  EXPECT_EQ(output->Underruns(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FallingSilentTest,
    ::testing::Values(QuietCase{"Stop", Ending::Stop, kRestartHeard}, QuietCase{"Close", Ending::Close, kRestartHeard},
                      // The end comes half a second later, without a repeat, and the held note rings out.
                      QuietCase{"NoRepeat", Ending::NoRepeat,
                                0.5 + (BackgroundPlay::kRingOutFrames + BackgroundPlay::kReportGapFrames) / kRate}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A stopped play resumes where it stopped, from a corked output as from any other.
TEST_F(MusicStreamTest, AStopThatCorksStillResumesWhereTheListenerWas) {
  stream.Open(TuneOf({NoteOn(0, 60), NoteOff(0.5, 60), NoteOn(1.5, 64)}, 2.0));
  Play();
  Listen(0.8);
  const double stoppedAt = Now();
  stream.Stop();
  Listen(0.5);
  ASSERT_TRUE(output->Corked());
  const double resumedAt = Now();
  Play();
  Listen(1.5);
  const auto rises = Rises();
  ASSERT_THAT(rises, SizeIs(Ge(2U)));
  EXPECT_NEAR(double(rises[1]) / kRate - resumedAt, 1.5 - stoppedAt, 0.03);
}

TEST_F(MusicStreamTest, StopIsHeardAtOnceAndPlayGoesOnFromWhereTheListenerWas) {
  stream.Open(TuneOf({{0, 0, {0xC0, 5}}, NoteOn(0, 60), NoteOff(1.0, 60), NoteOn(1.5, 64), NoteOff(1.9, 64)}, 2.0));
  Play();
  Listen(0.8);
  const double stoppedAt = Now();
  stream.Stop();
  Listen(0.5);
  EXPECT_THAT(Levels(stoppedAt + kRestartHeard, Now()), Each(0.0F));
  const std::size_t sentBefore = synth->sent.size();

  const double resumedAt = Now();
  Play();
  Listen(1.5);
  // The channels are set up again, the note that was cut is not played again, and the next note
  // comes as far after the resume as it came after the stop.
  const std::vector<FakeChannelSynth::Sent> resumed(synth->sent.begin() + std::ptrdiff_t(sentBefore),
                                                    synth->sent.end());
  ASSERT_THAT(resumed, Not(IsEmpty()));
  EXPECT_EQ(resumed[0].status, 0xC0);
  const auto note = std::find_if(resumed.begin(), resumed.end(), [](const auto& sent) { return sent.status == 0x90; });
  ASSERT_NE(note, resumed.end());
  EXPECT_EQ(note->data1, 64);
  const auto rises = Rises();
  ASSERT_THAT(rises, SizeIs(Ge(2U)));
  EXPECT_NEAR(double(rises[1]) / kRate - resumedAt, 1.5 - stoppedAt, 0.03);
  ASSERT_THAT(reports, SizeIs(1));
  EXPECT_EQ(reports[0].playId, 2U);
}

TEST_F(MusicStreamTest, OpenEndsTheTuneAtOnceAndTheNextStartsAtOnce) {
  stream.Open(TuneOf({NoteOn(0, 60)}, 2.0));
  Play();
  Listen(0.5);
  const double openedAt = Now();
  stream.Open(TuneOf({NoteOn(0, 64)}, 2.0));
  Listen(0.3);
  EXPECT_THAT(Levels(openedAt + kRestartHeard, Now()), Each(0.0F));

  const double playedAt = Now();
  Play();
  Listen(0.5);
  EXPECT_THAT(Levels(playedAt + kRestartHeard, Now()), Each(kSet0));
  EXPECT_THAT(reports, IsEmpty());
  EXPECT_EQ(output->Underruns(), 0);
}

TEST_F(MusicStreamTest, CloseEndsTheTuneAndLeavesNothingToPlay) {
  stream.Open(TuneOf({NoteOn(0, 60)}, 2.0));
  Play();
  Listen(0.5);
  const double closedAt = Now();
  stream.Close();
  Play();
  Listen(0.5);
  EXPECT_THAT(Levels(closedAt + kRestartHeard, Now()), Each(0.0F));
  EXPECT_THAT(reports, IsEmpty());
}

// A play asked for while one starts or runs takes it over: nothing is restarted and its end is
// reported under the newer id.
class PlayTakesOverTest : public MusicStreamTest, public ::testing::WithParamInterface<double> {};

TEST_P(PlayTakesOverTest, TheNewerPlayGetsTheOutcomeOfTheOneUnderWay) {
  repeat = false;
  stream.Open(TuneOf({NoteOn(0, 60), NoteOff(0.5, 60)}, 1.0));
  Play();
  Listen(GetParam());
  Play();
  Listen(1.0);
  EXPECT_THAT(Rises(), SizeIs(1));
  ASSERT_THAT(reports, SizeIs(1));
  EXPECT_EQ(reports[0].playId, 2U);
}

// Before the output has restarted for the first play, and while it runs.
INSTANTIATE_TEST_SUITE_P(When, PlayTakesOverTest, ::testing::Values(0.0, 0.3));

TEST_F(MusicStreamTest, WithoutOutputOrSynthesizerEveryPlayFails) {
  stream.Open(TuneOf({NoteOn(0, 60)}, 1.0));
  Play();
  stream.Fail();
  Play();
  Listen(0.1);
  ASSERT_THAT(reports, SizeIs(2));
  EXPECT_EQ(reports[0].outcome, PlayOutcome::Failed);
  EXPECT_EQ(reports[1].outcome, PlayOutcome::Failed);
  EXPECT_EQ(reports[1].playId, 2U);
}

// The output is lost while the tune plays and a new one comes, its positions starting again at 0.
// What the user-interface thread asked for in between is what the new output plays.
enum class Ask { Stop, Play, OpenAnother, Close };

struct LossCase {
  const char* name;
  std::vector<Ask> meanwhile;
  // The note the new output hears first, or none.
  std::optional<int> key;
};

class LostOutputTest : public MusicStreamTest {
 protected:
  void Lose() {
    stream.Lose();
    output.reset();
    sentBeforeTheNewOutput = synth->sent.size();
  }
  void NewOutput() { output.emplace(stream, 0); }
  void Do(Ask ask) {
    switch (ask) {
      case Ask::Stop: return stream.Stop();
      case Ask::Play: return Play();
      case Ask::OpenAnother: return stream.Open(TuneOf({NoteOn(0, 64), NoteOff(0.5, 64)}, 1.0));
      case Ask::Close: return stream.Close();
    }
  }
  std::vector<FakeChannelSynth::Sent> NotesOnTheNewOutput() const {
    std::vector<FakeChannelSynth::Sent> notes;
    for (std::size_t i = sentBeforeTheNewOutput; i < synth->sent.size(); ++i) {
      if ((synth->sent[i].status & 0xF0) == 0x90) notes.push_back(synth->sent[i]);
    }
    return notes;
  }

  std::size_t sentBeforeTheNewOutput = 0;
};

class AskedDuringALossTest : public LostOutputTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(AskedDuringALossTest, TheNewOutputPlaysWhatWasAskedForMeanwhile) {
  stream.Open(TuneOf({NoteOn(0, 60), NoteOff(0.5, 60)}, 1.0));
  Play();
  Listen(0.3);
  Lose();
  for (const Ask ask : GetParam().meanwhile) Do(ask);
  NewOutput();
  Listen(0.4);

  const auto notes = NotesOnTheNewOutput();
  if (GetParam().key) {
    ASSERT_THAT(notes, Not(IsEmpty()));
    EXPECT_EQ(notes[0].data1, *GetParam().key);
    // From the round's beginning, at once.
    EXPECT_THAT(Levels(kRestartHeard, 0.4), Each(kSet0));
  } else {
    EXPECT_THAT(notes, IsEmpty());
    EXPECT_THAT(Levels(0, 0.4), Each(0.0F));
  }
  EXPECT_THAT(reports, IsEmpty()) << "no outcome while the output is away";
  EXPECT_EQ(output->Underruns(), 0);
}

INSTANTIATE_TEST_SUITE_P(Meanwhile, AskedDuringALossTest,
                         ::testing::Values(LossCase{"Nothing", {}, 60}, LossCase{"Stop", {Ask::Stop}, std::nullopt},
                                           LossCase{"StopAndPlay", {Ask::Stop, Ask::Play}, 60},
                                           LossCase{"OpenAnother", {Ask::OpenAnother}, std::nullopt},
                                           LossCase{"OpenAnotherAndPlay", {Ask::OpenAnother, Ask::Play}, 64},
                                           LossCase{"Close", {Ask::Close}, std::nullopt},
                                           LossCase{"CloseAndPlay", {Ask::Close, Ask::Play}, std::nullopt}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// The play that waited across the loss keeps its id: its end on the new output is reported under it.
TEST_F(LostOutputTest, ThePlayUnderWayReportsItsEndOnTheNewOutput) {
  repeat = false;
  stream.Open(TuneOf({NoteOn(0, 60), NoteOff(0.5, 60)}, 1.0));
  Play();
  Listen(0.7);
  Lose();
  NewOutput();
  Listen(1.2);

  ASSERT_THAT(reports, SizeIs(1));
  EXPECT_EQ(reports[0].playId, 1U);
  EXPECT_EQ(reports[0].outcome, PlayOutcome::ReachedEnd);
  EXPECT_NEAR(reports[0].heard, 1.0 - BackgroundPlay::kReportAheadFrames / kRate, 0.03);
}

// A stopped play keeps its place in the round across the loss: a Play goes on from there.
TEST_F(LostOutputTest, AStoppedPlayGoesOnFromWhereItStoppedOnTheNewOutput) {
  stream.Open(TuneOf({NoteOn(0, 60), NoteOff(0.2, 60), NoteOn(1.2, 64), NoteOff(1.9, 64)}, 2.0));
  Play();
  Listen(0.8);
  const double stoppedAt = Now();
  stream.Stop();
  Listen(0.2);
  Lose();
  NewOutput();
  Listen(0.2);
  const double resumedAt = Now();
  Play();
  Listen(0.8);

  // The first note of the new output is the one after the stop, and it comes as far after the
  // resume as it came after the stop.
  const auto notes = NotesOnTheNewOutput();
  ASSERT_THAT(notes, Not(IsEmpty()));
  EXPECT_EQ(notes[0].data1, 64);
  const auto rises = Rises();
  ASSERT_THAT(rises, Not(IsEmpty()));
  EXPECT_NEAR(double(rises[0]) / kRate - resumedAt, 1.2 - stoppedAt, 0.03);
}

// The end was heard and reported just before the loss; the window answers it while the output is
// away. A repeat starts the tune from its beginning on the new output; without one it stays silent.
class EndReportedAcrossALossTest : public LostOutputTest, public ::testing::WithParamInterface<bool> {};

TEST_P(EndReportedAcrossALossTest, TheAnswerToTheReportIsWhatTheNewOutputPlays) {
  const bool repeated = GetParam();
  reportDelay = 1e9;
  stream.Open(TuneOf({NoteOn(0, 60), NoteOff(0.5, 60)}, 1.0));
  Play();
  Listen(1.0);
  ASSERT_THAT(pending, SizeIs(1));
  ASSERT_TRUE(stream.AwaitingRepeat());
  Lose();
  EXPECT_FALSE(stream.AwaitingRepeat());
  pending.clear();
  if (repeated) Play();
  NewOutput();
  Listen(0.4);

  const auto notes = NotesOnTheNewOutput();
  if (repeated) {
    ASSERT_THAT(notes, Not(IsEmpty()));
    EXPECT_EQ(notes[0].set, 0);
    EXPECT_THAT(Levels(kRestartHeard, 0.4), Each(kSet0)) << "a round from its beginning, not the one ahead";
  } else {
    EXPECT_THAT(notes, IsEmpty());
    EXPECT_THAT(Levels(0, 0.4), Each(0.0F));
  }
  EXPECT_THAT(pending, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Answer, EndReportedAcrossALossTest, ::testing::Bool(),
                         [](const auto& tested) { return std::string(tested.param ? "Repeat" : "NoRepeat"); });

}  // namespace
}  // namespace powapon::testing
