#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <sstream>

#include "stage_watch.h"
#include "support/eventually.h"
#include "support/private_sound_server.h"

namespace powapon::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kPactlEvery = 250ms;

// The five words of _MOTIF_WM_HINTS as xprop prints them, or none when the window has no hints.
std::vector<std::uint32_t> MotifHints(ProgramOnScreen& program) {
  const std::string out = program.X().Tool({"xprop", "-id", program.MainWindow(), "_MOTIF_WM_HINTS"}).value_or("");
  std::vector<std::uint32_t> words;
  const auto equals = out.find(" = ");
  if (equals == std::string::npos) return words;
  std::istringstream list(out.substr(equals + 3));
  for (std::string word; std::getline(list, word, ',');) words.push_back(std::uint32_t(std::stoul(word, nullptr, 0)));
  return words;
}

bool InState(ProgramOnScreen& program, const std::string& state) {
  const auto out = program.X().Tool({"xprop", "-id", program.MainWindow(), "WM_STATE"});
  return out && out->find("window state: " + state) != std::string::npos;
}

// The frame has no minimise button, but the window manager may minimise the window, as a taskbar
// entry asks it to. Minimised, the story and its music run on; restored, the stage shows the
// current step and the button takes Enter again.
TEST(Minimise, FromTheWindowManagerTheStoryAndTheMusicRunOn) {
  PrivateSoundServer server;
  ProgramOnScreen program;
  program.App().AddTunes();
  ASSERT_TRUE(program.StartAndShow(server.Environment())) << "no window appeared";

  const auto hints = MotifHints(program);
  ASSERT_EQ(hints.size(), 5u);
  constexpr std::uint32_t kFunctionsGiven = 1, kMinimiseFunction = 8, kMinimiseButton = 0x20, kMaximiseButton = 0x40;
  EXPECT_TRUE((hints[0] & kFunctionsGiven) && (hints[1] & kMinimiseFunction))
      << "the hints leave out the minimise function: 0x" << std::hex << hints[1];
  EXPECT_EQ(hints[2] & (kMinimiseButton | kMaximiseButton), 0u) << "the hints ask for a minimise or maximise button";

  std::optional<PrivateSoundServer::Stream> stream;
  ASSERT_TRUE(
      Eventually([&] { return (stream = server.StreamOf(program.Program().pid())).has_value(); }, 30s, kPactlEvery))
      << "the program opened no playback stream";
  const auto stillPlays = [&] {
    const auto now = server.StreamOf(program.Program().pid());
    return now && now->index == stream->index && !now->corked;
  };
  ASSERT_TRUE(program.Press("Return"));
  ASSERT_TRUE(ShowsOneOf(program, {"1", "2"})) << "the story did not start";

  ASSERT_TRUE(program.X().Tool({"xdotool", "windowminimize", program.MainWindow()}));
  ASSERT_TRUE(Eventually([&] { return InState(program, "Iconic"); }, 5s)) << "the window was not minimised";
  EXPECT_TRUE(Throughout(stillPlays, 2s, kPactlEvery)) << "the music stopped while the window was minimised";
  EXPECT_TRUE(program.Program().Running());

  // A taskbar restores a window by activating it.
  ASSERT_TRUE(program.X().Tool({"xdotool", "windowactivate", program.MainWindow()}));
  ASSERT_TRUE(Eventually([&] { return InState(program, "Normal"); }, 5s)) << "the window was not restored";
  // The first step's two pictures take turns on the stage.
  const auto seen = WatchStage(program, 5s, [](const auto& sightings) { return sightings.size() >= 3; });
  const std::vector<std::string> pictures = Pictures(seen);
  EXPECT_EQ(std::set<std::string>(pictures.begin(), pictures.end()), (std::set<std::string>{"1", "2"}))
      << Joined(pictures);
  EXPECT_GE(seen.size(), 3u) << "the stage stands still: " << Joined(pictures);
  EXPECT_TRUE(stillPlays());

  ASSERT_TRUE(Eventually(
      [&] {
        return program.X().Tool({"xdotool", "getactivewindow"}).value_or("") == program.MainWindow() + "\n";
      },
      5s))
      << "the restored window is not active";
  // Nine more presses reach step 10, which shows pictures 3, 4 and 5.
  ASSERT_TRUE(program.Press("Return", 9));
  EXPECT_TRUE(ShowsOneOf(program, {"3", "4", "5"})) << "the button did not take Enter after the restore";
}

}  // namespace
}  // namespace powapon::testing
