#include <gtest/gtest.h>

#include "private_session_manager.h"
#include "stage_watch.h"
#include "support/eventually.h"
#include "support/read_bytes.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The profile's time stamp is set far back, so that any write shows.
fs::file_time_type AgeProfile(const ProgramOnScreen& program) {
  const auto longAgo = fs::file_time_type::clock::now() - 24h * 400;
  fs::last_write_time(program.App().Profile(), longAgo);
  return longAgo;
}

void ExpectProfileUnwritten(const ProgramOnScreen& program, fs::file_time_type longAgo) {
  EXPECT_EQ(ReadBytes(program.App().Profile()), TestAppFolder::ProfileBytes());
  EXPECT_EQ(fs::last_write_time(program.App().Profile()), longAgo) << "the profile was written";
}

enum class Then { SaveComplete, ShutdownCancelled, Die };

struct SessionStep {
  const char* name;
  bool shutdown;  // the save is the first step of a log-off
  Then then;
  bool ends;
};

void PrintTo(const SessionStep& p, std::ostream* out) { *out << p.name; }

class SessionManagerAsks : public ::testing::TestWithParam<SessionStep> {};

// The session manager asks every program to save at a checkpoint and at the start of a log-off. Only
// the log-off that goes through ends the program: at once, with exit code 0, no closing message and
// the profile left as it was read. After a checkpoint or a cancelled log-off the story goes on.
TEST_P(SessionManagerAsks, OnlyALogOffThatGoesThroughEndsTheProgram) {
  const SessionStep& step = GetParam();
  PrivateSessionManager manager;
  ProgramOnScreen program;
  const auto longAgo = AgeProfile(program);
  ASSERT_TRUE(program.StartAndShow(manager.Environment())) << "no window appeared";
  ASSERT_TRUE(manager.WaitForClient(10s)) << "the program did not join the session";
  ASSERT_TRUE(ShowsAPicture(program));

  ASSERT_TRUE(manager.SaveYourself(step.shutdown, 10s)) << "no successful save\n" << manager.Log();
  switch (step.then) {
    case Then::SaveComplete: manager.SaveComplete(); break;
    case Then::ShutdownCancelled: manager.ShutdownCancelled(); break;
    case Then::Die: manager.Die(); break;
  }

  bool noBox = true;
  const auto noBoxYet = [&] { return noBox = noBox && VisibleWindows(program.X(), kBoxName).empty(); };
  if (step.ends) {
    EXPECT_TRUE(Eventually([&] { return noBoxYet() && !program.Program().Running(); }, 10s))
        << "the program kept running";
    EXPECT_TRUE(noBox) << "a message box appeared";
    EXPECT_EQ(program.Program().Wait(0ms), 0);
    EXPECT_TRUE(manager.WaitForClientToLeave(5s)) << manager.Log();
  } else {
    ASSERT_TRUE(Throughout([&] { return noBoxYet() && program.Program().Running(); }, 1500ms))
        << "the program ended or showed a message box\n"
        << manager.Log();
    ASSERT_TRUE(program.Press("Return"));
    EXPECT_TRUE(ShowsOneOf(program, {"1", "2"})) << "the button did not take Enter";
  }
  ExpectProfileUnwritten(program, longAgo);
}

INSTANTIATE_TEST_SUITE_P(Steps, SessionManagerAsks,
                         ::testing::Values(SessionStep{"Checkpoint", false, Then::SaveComplete, false},
                                           SessionStep{"CancelledLogOff", true, Then::ShutdownCancelled, false},
                                           SessionStep{"LogOff", true, Then::Die, true}),
                         [](const ::testing::TestParamInfo<SessionStep>& p) { return std::string(p.param.name); });

// The X server going away ends the desktop session too: the program ends with exit code 0 and
// leaves the profile as it was read.
TEST(XServerGoesAway, TheProgramEndsWithoutASave) {
  ProgramOnScreen program;
  const auto longAgo = AgeProfile(program);
  ASSERT_TRUE(program.StartAndShow()) << "no window appeared";
  ASSERT_TRUE(ShowsAPicture(program));

  program.X().EndServer();
  EXPECT_EQ(program.Program().Wait(10s), 0);
  ExpectProfileUnwritten(program, longAgo);
}

}  // namespace
}  // namespace powapon::testing
