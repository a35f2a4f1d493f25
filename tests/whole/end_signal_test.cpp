/*
 * Sends a signal at one of three moments and checks that the program ends with code 0, opens no
 * further box and leaves the profile alone. Each case first brings the program to its moment: a
 * missing profile leads to the start-up report, Alt+F4 to the closing message, and otherwise a
 * picture must be showing. The number of boxes open by then is the limit while the program ends.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include "stage_watch.h"
#include "support/eventually.h"
#include "support/read_bytes.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

enum class Moment { Running, ClosingMessageOpen, StartUpReportOpen };

struct EndSignal {
  const char* name;
  int signal;
  Moment moment;
};

void PrintTo(const EndSignal& p, std::ostream* out) { *out << p.name; }

class EndSignals : public ::testing::TestWithParam<EndSignal> {};

// SIGTERM and SIGHUP end the program the way the end of a desktop session does: at once, with exit
// code 0, no closing message, and the profile left as it was read.
TEST_P(EndSignals, EndTheProgramWithoutAMessageOrASave) {
  const EndSignal& end = GetParam();
  ProgramOnScreen program;
  const fs::path profile = program.App().Profile();
  if (end.moment == Moment::StartUpReportOpen) fs::remove(profile);
  const auto longAgo = fs::file_time_type::clock::now() - 24h * 400;
  // Setting the time of a missing file would throw, and in the start-up report case the profile
  // has just been removed.
  if (fs::exists(profile)) fs::last_write_time(profile, longAgo);
  program.Start();

  // The report and the closing message are themselves windows named kBoxName, so one is allowed in
  // those cases and none while the program simply runs.
  std::size_t boxes = 0;
  if (end.moment == Moment::StartUpReportOpen) {
    ASSERT_TRUE(WaitForWindow(program.X(), kBoxName, 30s)) << "no error report";
    boxes = 1;
  } else {
    ASSERT_TRUE(program.WaitForMainWindow()) << "no window appeared";
    ASSERT_TRUE(ShowsAPicture(program));
    if (end.moment == Moment::ClosingMessageOpen) {
      ASSERT_TRUE(program.Press("alt+F4"));
      ASSERT_TRUE(WaitForWindow(program.X(), kBoxName)) << "no closing message";
      boxes = 1;
    }
  }

  program.Program().Signal(end.signal);
  bool noNewBox = true;
  EXPECT_TRUE(Eventually(
      [&] {
        // Once false it stays false, so a box seen in one poll still fails the test if it is gone
        // by the next.
        noNewBox = noNewBox && VisibleWindows(program.X(), kBoxName).size() <= boxes;
        return !program.Program().Running();
      },
      20s))
      << "the program kept running";
  EXPECT_TRUE(noNewBox) << "a message box appeared";
  // The polling above has already seen the process end, so its exit code needs no further waiting.
  EXPECT_EQ(program.Program().Wait(0ms), 0);
  if (end.moment == Moment::StartUpReportOpen) {
    EXPECT_FALSE(fs::exists(profile)) << "a profile was written";
  } else {
    EXPECT_EQ(ReadBytes(profile), TestAppFolder::ProfileBytes());
    // Equal bytes alone would not rule out a save of the unchanged profile; the old time does.
    EXPECT_EQ(fs::last_write_time(profile), longAgo) << "the profile was written";
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignals,
                         ::testing::Values(EndSignal{"TermWhileRunning", SIGTERM, Moment::Running},
                                           EndSignal{"HangUpWhileRunning", SIGHUP, Moment::Running},
                                           EndSignal{"TermDuringTheClosingMessage", SIGTERM,
                                                     Moment::ClosingMessageOpen},
                                           EndSignal{"TermDuringTheStartUpReport", SIGTERM, Moment::StartUpReportOpen}),
                         [](const ::testing::TestParamInfo<EndSignal>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace powapon::testing
