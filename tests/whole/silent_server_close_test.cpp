// A sound server that takes the program's connection and never answers does not hold up its close.
#include <gtest/gtest.h>

#include <chrono>

#include "stage_watch.h"
#include "support/eventually.h"
#include "support/silent_sound_server.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

// The music's thread is still waiting for the server's first answer when the closing message is
// dismissed: the program ends at once, not when the wait would give up on the server (5 s).
TEST(SilentSoundServer, TheProgramEndsWithinASecondOfItsClose) {
  SilentServer server;
  ASSERT_TRUE(server.Listening());
  ProgramOnScreen program;
  program.App().AddTunes();
  ASSERT_TRUE(program.StartAndShow({{"PULSE_SERVER", "unix:" + server.Path()}})) << "no window appeared";
  ASSERT_TRUE(server.TakeClient(30s)) << "the program never connected to the sound server";
  ASSERT_TRUE(ShowsAPicture(program));

  ASSERT_TRUE(program.Press("alt+F4"));
  ASSERT_TRUE(WaitForWindow(program.X(), kBoxName)) << "no closing message";
  ASSERT_TRUE(program.Press("Return"));
  const auto dismissed = std::chrono::steady_clock::now();
  EXPECT_EQ(program.Program().Wait(20s), 0);
  const auto closing = std::chrono::steady_clock::now() - dismissed;
  EXPECT_LT(closing, 1s) << std::chrono::duration_cast<std::chrono::milliseconds>(closing).count() << " ms";
}

}  // namespace
}  // namespace powapon::testing
