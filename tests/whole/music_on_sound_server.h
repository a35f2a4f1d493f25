#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "program_on_screen.h"
#include "stage_watch.h"
#include "support/eventually.h"
#include "support/private_sound_server.h"

namespace powapon::testing {

// pactl takes a few milliseconds a call; polling it faster only loads the machine.
inline constexpr auto kPactlEvery = std::chrono::milliseconds(250);

// The program on a screen and a sound server of the test's own, of the kind the test is run with.
class MusicOnASoundServer : public ::testing::TestWithParam<SoundServerKind> {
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

  PrivateSoundServer server_{GetParam()};
  ProgramOnScreen program_;
  PrivateSoundServer::Stream stream_;
};

// Every test of the fixture runs on both servers, named after each:
// INSTANTIATE_TEST_SUITE_P(, MusicOnASoundServer, kBothSoundServers, ServerName).
inline const auto kBothSoundServers = ::testing::Values(SoundServerKind::kPulseAudio, SoundServerKind::kPipeWire);
inline std::string ServerName(const ::testing::TestParamInfo<SoundServerKind>& kind) { return KindName(kind.param); }
inline void PrintTo(SoundServerKind kind, std::ostream* out) { *out << KindName(kind); }

}  // namespace powapon::testing
