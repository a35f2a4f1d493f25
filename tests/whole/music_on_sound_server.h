#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <optional>

#include "eventually.h"
#include "private_sound_server.h"
#include "program_on_screen.h"
#include "stage_watch.h"

namespace powapon::testing {

// pactl takes a few milliseconds a call; polling it faster only loads the machine.
inline constexpr auto kPactlEvery = std::chrono::milliseconds(250);

// The program on a screen and a PulseAudio server of the test's own.
class MusicOnASoundServer : public ::testing::Test {
 protected:
  // Starts the program with the tunes and waits for its window and its playback stream.
  void StartPlaying() {
    program_.App().AddTunes();
    ASSERT_TRUE(program_.StartAndShow(server_.Environment())) << "no window appeared";
    ASSERT_TRUE(ShowsAPicture(program_));
    std::optional<PrivateSoundServer::Stream> stream;
    ASSERT_TRUE(Eventually([&] { return (stream = server_.StreamOf(Pid())) && !stream->corked; },
                           std::chrono::seconds(30), kPactlEvery))
        << "the program plays on no stream";
    stream_ = *stream;
  }

  pid_t Pid() { return program_.Program().pid(); }

  // True while the program plays on the stream it opened first, uncorked.
  bool StillPlays() {
    const auto now = server_.StreamOf(Pid());
    return now && now->index == stream_.index && !now->corked;
  }

  PrivateSoundServer server_;
  ProgramOnScreen program_;
  PrivateSoundServer::Stream stream_;
};

}  // namespace powapon::testing
