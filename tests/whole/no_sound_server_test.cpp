#include <gtest/gtest.h>

#include "stage_watch.h"
#include "support/eventually.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

// With the tunes in place but no sound server to play them on (ProgramOnScreen gives the program
// a server socket that does not exist), the music fails in silence: no message box, neither at
// start-up nor at the tune switch of step 60, and the program runs on.
TEST(NoSoundServer, TheProgramRunsSilentlyWithoutAMessage) {
  ProgramOnScreen program;
  program.App().AddTunes();
  ASSERT_TRUE(program.StartAndShow()) << "no window appeared";
  ASSERT_TRUE(ShowsAPicture(program));
  const auto quiet = [&] { return program.Program().Running() && VisibleWindows(program.X(), kBoxName).empty(); };
  EXPECT_TRUE(Throughout(quiet, 4s, 100ms)) << "during the title loop";

  ASSERT_TRUE(program.Press("Return", 60));
  EXPECT_TRUE(ShowsOneOf(program, {"9", "10"})) << "step 60 was not reached";
  EXPECT_TRUE(Throughout(quiet, 3s, 100ms)) << "after the tune switch";
}

}  // namespace
}  // namespace powapon::testing
